-- Garden-house insurance rows of the plots, one per plot, year and insurance of the plot's
-- club (ID_VER). AKTIVIERT N switches a row off: freeing a plot switches off its rows of all
-- years. LV J: the base insurance is taken; HJBEITRAG J: only half the base premium (half-year
-- rule). VERS_SUMME_GES is the insured sum of the whole garden house in the simple mode; the
-- other values are the insured values above the base cover in the detailed mode. GLASBRUCH J:
-- glass breakage insured. The premium is not stored: it follows from the club's conditions
-- (P_GET_TAB_LV_VE, P_GET_TAB_LV_VE_E).

CREATE TABLE T_PARZ_LAUBENVERS (
  ID_LV           INTEGER NOT NULL PRIMARY KEY,
  ID_PZ           INTEGER,
  JAHR            INTEGER,
  ID_VER          INTEGER,
  AKTIVIERT       CHAR(1) DEFAULT 'J',
  LV              CHAR(1) DEFAULT 'J',
  HJBEITRAG       CHAR(1) DEFAULT 'N',
  VERSNR          VARCHAR(40),
  ABSCHLUSSDATUM  DATE,
  VERS_SUMME_GES  NUMERIC(18,4) DEFAULT 0,
  HVLAUBE         NUMERIC(18,4) DEFAULT 0,
  HVINVENTAR      NUMERIC(18,4) DEFAULT 0,
  WERTGHAUS       NUMERIC(18,4) DEFAULT 0,
  WERT_GLAS       NUMERIC(18,4) DEFAULT 0,
  GLASBRUCH       CHAR(1) DEFAULT 'N',
  WERT_ZV1        NUMERIC(18,4) DEFAULT 0,
  WERT_ZV2        NUMERIC(18,4) DEFAULT 0,
  WERT_ZV3        NUMERIC(18,4) DEFAULT 0,
  WERT_ZV4        NUMERIC(18,4) DEFAULT 0
);

CREATE INDEX IX_PARZ_LAUBENVERS_ID_PZ ON T_PARZ_LAUBENVERS (ID_PZ, JAHR);

SET TERM ^ ;

-- A row written without a key gets one from the key sequence.
CREATE TRIGGER T_PARZ_LAUBENVERS_BI FOR T_PARZ_LAUBENVERS BEFORE INSERT
AS
BEGIN
  IF (NEW.ID_LV IS NULL OR NEW.ID_LV = 0) THEN
    NEW.ID_LV = NEXT VALUE FOR G_ID_LV;
END^

SET TERM ; ^
