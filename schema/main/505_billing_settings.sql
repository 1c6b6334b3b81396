-- Billing settings per year: the federation's (T_ABRVORG_VB, one row per ID_VB and JAHR) and
-- each club's (T_ABRVORG_VE, one row per ID_VE and JAHR). The charge computations read them;
-- the federation form and the club form's billing page edit them. Yes/no columns hold J or N.
--   DELP100               delegates per 100 members
--   MAHNFRIST1/2          reminder periods in days after the due date
--   APPEND_JAHR           J: the year is appended to every invoice position text
--   MODUS_PACHTZINS       F lease from each land parcel, P flat lease (average)
--   MODUS_PACHTZINS_OEFF  lease of the public area: G same per plot, P by area, M same per member
--   ABRMODUS_LV           garden-house insurance: D detailed (parts), E simple (one sum, grading)
--   LV_ALS_SUMME          J: the detailed insurance is charged as one total (cost type 2500)
--   LIM_FLAECHE_LAUBE     property tax A counts the area up to the garden house's area (m²)
--   CALC_GSA / CALC_GSB   J when the program computes property tax A / B, so the plots' own
--                         amounts are not typed in
--   GSA_GES               the club's property tax A of the year by the tax notice
--   VORSCH_*              advance in whole percent of the consumption, based on the last
--                         invoice (B) or on what is still open (O)
--   HZ_*                  J: the total consumption comes from the club's main meters
--   AZ_*_VON/BIS          billing periods of water, energy and work hours
--   SOLL_PFLICHTSTUNDEN   work hours to be done in the year
--   PARZELLENBEITRAG      (federation) J: contributions counted by occupied plots

CREATE TABLE T_ABRVORG_VB (
  ID_VB                 INTEGER NOT NULL,
  JAHR                  INTEGER NOT NULL,
  DELP100               NUMERIC(18,4) DEFAULT 0,
  MAHNFRIST1            INTEGER DEFAULT 0,
  MAHNFRIST2            INTEGER DEFAULT 0,
  MODUS_PACHTZINS       CHAR(1) DEFAULT 'F',
  MODUS_PACHTZINS_OEFF  CHAR(1) DEFAULT 'G',
  ABRMODUS_LV           CHAR(1) DEFAULT 'D',
  LIM_FLAECHE_LAUBE     NUMERIC(18,4) DEFAULT 0,
  CALC_GSA              CHAR(1) DEFAULT 'N',
  CALC_GSB              CHAR(1) DEFAULT 'N',
  APPEND_JAHR           CHAR(1) DEFAULT 'N',
  PARZELLENBEITRAG      CHAR(1) DEFAULT 'N',
  LV_ALS_SUMME          CHAR(1) DEFAULT 'N',
  CONSTRAINT PK_ABRVORG_VB PRIMARY KEY (ID_VB, JAHR)
);

CREATE TABLE T_ABRVORG_VE (
  ID_VE                 INTEGER NOT NULL,
  JAHR                  INTEGER NOT NULL,
  DELP100               NUMERIC(18,4) DEFAULT 0,
  MAHNFRIST1            INTEGER DEFAULT 0,
  MAHNFRIST2            INTEGER DEFAULT 0,
  APPEND_JAHR           CHAR(1) DEFAULT 'N',
  MODUS_PACHTZINS       CHAR(1) DEFAULT 'F',
  MODUS_PACHTZINS_OEFF  CHAR(1) DEFAULT 'G',
  ABRMODUS_LV           CHAR(1) DEFAULT 'D',
  LV_ALS_SUMME          CHAR(1) DEFAULT 'N',
  LIM_FLAECHE_LAUBE     NUMERIC(18,4) DEFAULT 0,
  CALC_GSA              CHAR(1) DEFAULT 'N',
  CALC_GSB              CHAR(1) DEFAULT 'N',
  GSA_GES               NUMERIC(18,4) DEFAULT 0,
  VORSCH_WASSER         INTEGER DEFAULT 0,
  VORSCH_ENERGIE        INTEGER DEFAULT 0,
  VORSCH_MODE_WASSER    CHAR(1) DEFAULT 'B',
  VORSCH_MODE_ENERGIE   CHAR(1) DEFAULT 'B',
  HZ_WASSER             CHAR(1) DEFAULT 'N',
  HZ_ENERGIE            CHAR(1) DEFAULT 'N',
  AZ_WASSER_VON         DATE,
  AZ_WASSER_BIS         DATE,
  AZ_ENERGIE_VON        DATE,
  AZ_ENERGIE_BIS        DATE,
  -- The period in which a member's work hours are counted.
  AZ_PFSTUNDEN_VON      DATE,
  AZ_PFSTUNDEN_BIS      DATE,
  SOLL_PFLICHTSTUNDEN   NUMERIC(18,4) DEFAULT 0,
  MODUS_PFLICHTSTUNDEN  CHAR(1),
  CONSTRAINT PK_ABRVORG_VE PRIMARY KEY (ID_VE, JAHR)
);

-- Arbour insurances: the insurances a club (T_LAUBENVER) or the federation (T_LAUBENVER_VB)
-- keeps, and the insurer's conditions of each insurance per year (T_LAUBENVER_POS,
-- T_LAUBENVER_POS_VB), which the conditions dialog edits and the charge computations read.
-- Values and premiums are amounts; STP_* 'J' means the premium is paid per step of the value,
-- 'N' once.

CREATE TABLE T_LAUBENVER (
  ID_VE         INTEGER NOT NULL,
  ID_VER        INTEGER NOT NULL,
  VERSICHERUNG  VARCHAR(80) DEFAULT 'Laubenversicherung',
  CONSTRAINT PK_LAUBENVER PRIMARY KEY (ID_VE, ID_VER)
);

CREATE TABLE T_LAUBENVER_POS (
  ID_VE                   INTEGER NOT NULL,
  ID_VER                  INTEGER NOT NULL,
  JAHR                    INTEGER NOT NULL,
  WERT_GRUND_LV           NUMERIC(18,4) DEFAULT 0,
  BEITRAG_GRUND_LV        NUMERIC(18,4) DEFAULT 0,
  WERT_HV_GEB_LV          NUMERIC(18,4) DEFAULT 0,
  BEITRAG_HV_GEB_LV       NUMERIC(18,4) DEFAULT 0,
  WERT_HV_INVENTAR_LV     NUMERIC(18,4) DEFAULT 0,
  BEITRAG_HV_INVENTAR_LV  NUMERIC(18,4) DEFAULT 0,
  WERT_GEWHAUS_LV         NUMERIC(18,4) DEFAULT 0,
  BEITRAG_GEWHAUS_LV      NUMERIC(18,4) DEFAULT 0,
  WERT_GLAS               NUMERIC(18,4) DEFAULT 0,
  BEITRAG_GLAS_LV         NUMERIC(18,4) DEFAULT 0,
  STP_GLAS                CHAR(1) DEFAULT 'N',
  NAME_ZV1                VARCHAR(40),
  NAME_ZV2                VARCHAR(40),
  NAME_ZV3                VARCHAR(40),
  NAME_ZV4                VARCHAR(40),
  WERT_ZV1                NUMERIC(18,4) DEFAULT 0,
  WERT_ZV2                NUMERIC(18,4) DEFAULT 0,
  WERT_ZV3                NUMERIC(18,4) DEFAULT 0,
  WERT_ZV4                NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV1             NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV2             NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV3             NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV4             NUMERIC(18,4) DEFAULT 0,
  STP_ZV1                 CHAR(1) DEFAULT 'N',
  STP_ZV2                 CHAR(1) DEFAULT 'N',
  STP_ZV3                 CHAR(1) DEFAULT 'N',
  STP_ZV4                 CHAR(1) DEFAULT 'N',
  CONSTRAINT PK_LAUBENVER_POS PRIMARY KEY (ID_VE, ID_VER, JAHR)
);

-- The stored standard of the detailed conditions ("als Standard speichern"), one row per
-- insurance number; the same condition columns.
CREATE TABLE T_LAUBENVER_POS_TEMPLATE (
  ID_VER                  INTEGER NOT NULL,
  WERT_GRUND_LV           NUMERIC(18,4) DEFAULT 0,
  BEITRAG_GRUND_LV        NUMERIC(18,4) DEFAULT 0,
  WERT_HV_GEB_LV          NUMERIC(18,4) DEFAULT 0,
  BEITRAG_HV_GEB_LV       NUMERIC(18,4) DEFAULT 0,
  WERT_HV_INVENTAR_LV     NUMERIC(18,4) DEFAULT 0,
  BEITRAG_HV_INVENTAR_LV  NUMERIC(18,4) DEFAULT 0,
  WERT_GEWHAUS_LV         NUMERIC(18,4) DEFAULT 0,
  BEITRAG_GEWHAUS_LV      NUMERIC(18,4) DEFAULT 0,
  WERT_GLAS               NUMERIC(18,4) DEFAULT 0,
  BEITRAG_GLAS_LV         NUMERIC(18,4) DEFAULT 0,
  STP_GLAS                CHAR(1) DEFAULT 'N',
  NAME_ZV1                VARCHAR(40),
  NAME_ZV2                VARCHAR(40),
  NAME_ZV3                VARCHAR(40),
  NAME_ZV4                VARCHAR(40),
  WERT_ZV1                NUMERIC(18,4) DEFAULT 0,
  WERT_ZV2                NUMERIC(18,4) DEFAULT 0,
  WERT_ZV3                NUMERIC(18,4) DEFAULT 0,
  WERT_ZV4                NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV1             NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV2             NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV3             NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV4             NUMERIC(18,4) DEFAULT 0,
  STP_ZV1                 CHAR(1) DEFAULT 'N',
  STP_ZV2                 CHAR(1) DEFAULT 'N',
  STP_ZV3                 CHAR(1) DEFAULT 'N',
  STP_ZV4                 CHAR(1) DEFAULT 'N',
  CONSTRAINT PK_LAUBENVER_POS_TEMPLATE PRIMARY KEY (ID_VER)
);

-- The premium grading of the simple mode: an insured sum of the whole garden house above
-- WERT_VON (from 0: from 0 on) up to and including WERT_BIS (NULL: no upper end) costs BEITRAG
-- a year. A sum falls into the row with the lowest WERT_BIS not below it (open rows last)
-- whose WERT_VON is not above it; a sum of 0 or none costs nothing.
CREATE SEQUENCE G_ID_LV_PRSTAFFEL;

CREATE TABLE T_LAUBENVER_PRSTAFFEL (
  ID_STAFFEL  INTEGER NOT NULL PRIMARY KEY,
  ID_VE       INTEGER NOT NULL,
  ID_VER      INTEGER NOT NULL,
  JAHR        INTEGER NOT NULL,
  WERT_VON    NUMERIC(18,4) DEFAULT 0,
  WERT_BIS    NUMERIC(18,4),
  BEITRAG     NUMERIC(18,4) DEFAULT 0
);

CREATE INDEX IX_LV_PRSTAFFEL ON T_LAUBENVER_PRSTAFFEL (ID_VE, ID_VER, JAHR);

-- The stored standard grading, shipped with a standard and replaced by "als Standard
-- speichern".
CREATE TABLE T_LAUBENVER_PRSTAFFEL_TEMPLATE (
  WERT_VON    NUMERIC(18,4) NOT NULL,
  WERT_BIS    NUMERIC(18,4),
  BEITRAG     NUMERIC(18,4) DEFAULT 0,
  CONSTRAINT PK_LV_PRSTAFFEL_TEMPLATE PRIMARY KEY (WERT_VON)
);

CREATE TABLE T_LAUBENVER_VB (
  ID_VER        INTEGER NOT NULL PRIMARY KEY,
  ID_VB         INTEGER,
  VERSICHERUNG  VARCHAR(80) DEFAULT 'Laubenversicherung'
);

CREATE TABLE T_LAUBENVER_POS_VB (
  ID_VER                  INTEGER NOT NULL,
  ID_VB                   INTEGER NOT NULL,
  JAHR                    INTEGER NOT NULL,
  WERT_GRUND_LV           NUMERIC(18,4) DEFAULT 0,
  BEITRAG_GRUND_LV        NUMERIC(18,4) DEFAULT 0,
  WERT_HV_GEB_LV          NUMERIC(18,4) DEFAULT 0,
  BEITRAG_HV_GEB_LV       NUMERIC(18,4) DEFAULT 0,
  WERT_HV_INVENTAR_LV     NUMERIC(18,4) DEFAULT 0,
  BEITRAG_HV_INVENTAR_LV  NUMERIC(18,4) DEFAULT 0,
  WERT_GEWHAUS_LV         NUMERIC(18,4) DEFAULT 0,
  BEITRAG_GEWHAUS_LV      NUMERIC(18,4) DEFAULT 0,
  WERT_GLAS               NUMERIC(18,4) DEFAULT 0,
  BEITRAG_GLAS_LV         NUMERIC(18,4) DEFAULT 0,
  STP_GLAS                CHAR(1) DEFAULT 'N',
  NAME_ZV1                VARCHAR(40),
  NAME_ZV2                VARCHAR(40),
  NAME_ZV3                VARCHAR(40),
  NAME_ZV4                VARCHAR(40),
  WERT_ZV1                NUMERIC(18,4) DEFAULT 0,
  WERT_ZV2                NUMERIC(18,4) DEFAULT 0,
  WERT_ZV3                NUMERIC(18,4) DEFAULT 0,
  WERT_ZV4                NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV1             NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV2             NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV3             NUMERIC(18,4) DEFAULT 0,
  BEITRAG_ZV4             NUMERIC(18,4) DEFAULT 0,
  STP_ZV1                 CHAR(1) DEFAULT 'N',
  STP_ZV2                 CHAR(1) DEFAULT 'N',
  STP_ZV3                 CHAR(1) DEFAULT 'N',
  STP_ZV4                 CHAR(1) DEFAULT 'N',
  CONSTRAINT PK_LAUBENVER_POS_VB PRIMARY KEY (ID_VER, ID_VB, JAHR)
);

SET TERM ^ ;

-- A grading row without a key gets one.
CREATE TRIGGER T_LV_PRSTAFFEL_BI FOR T_LAUBENVER_PRSTAFFEL BEFORE INSERT
AS
BEGIN
  IF (NEW.ID_STAFFEL IS NULL OR NEW.ID_STAFFEL = 0) THEN
    NEW.ID_STAFFEL = NEXT VALUE FOR G_ID_LV_PRSTAFFEL;
END^

SET TERM ; ^
