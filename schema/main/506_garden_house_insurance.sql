-- Garden-house insurance rows of the plots, one per plot and year (completed by the insurance
-- windows). AKTIVIERT N switches a row off: freeing a plot switches off its rows of all years.

CREATE TABLE T_PARZ_LAUBENVERS (
  ID_LV      INTEGER,
  ID_PZ      INTEGER,
  JAHR       INTEGER,
  ID_VER     INTEGER,
  AKTIVIERT  CHAR(1) DEFAULT 'J'
);

CREATE INDEX IX_PARZ_LAUBENVERS_ID_PZ ON T_PARZ_LAUBENVERS (ID_PZ);
