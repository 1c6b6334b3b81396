-- Billing settings per year: the federation's (T_ABRVORG_VB, one row per ID_VB and JAHR) and
-- each club's (T_ABRVORG_VE, one row per ID_VE and JAHR). Completed by the billing-settings
-- pages of the federation and club forms. MAHNFRIST1 and MAHNFRIST2 are the reminder periods
-- in days. CALC_GSA / CALC_GSB: J when the club computes property tax A / B itself, so the
-- plots' own amounts are not typed in.

CREATE TABLE T_ABRVORG_VB (
  ID_VB       INTEGER NOT NULL,
  JAHR        INTEGER NOT NULL,
  MAHNFRIST1  INTEGER DEFAULT 0,
  MAHNFRIST2  INTEGER DEFAULT 0,
  CONSTRAINT PK_ABRVORG_VB PRIMARY KEY (ID_VB, JAHR)
);

CREATE TABLE T_ABRVORG_VE (
  ID_VE       INTEGER NOT NULL,
  JAHR        INTEGER NOT NULL,
  MAHNFRIST1  INTEGER DEFAULT 0,
  MAHNFRIST2  INTEGER DEFAULT 0,
  -- The period in which a member's work hours are counted.
  AZ_PFSTUNDEN_VON DATE,
  AZ_PFSTUNDEN_BIS DATE,
  CALC_GSA    CHAR(1) DEFAULT 'N',
  CALC_GSB    CHAR(1) DEFAULT 'N',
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
