-- Billing settings per year: the federation's (T_ABRVORG_VB, one row per ID_VB and JAHR) and
-- each club's (T_ABRVORG_VE, one row per ID_VE and JAHR). Completed by the billing-settings
-- pages of the federation and club forms. MAHNFRIST1 and MAHNFRIST2 are the reminder periods
-- in days.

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
  CONSTRAINT PK_ABRVORG_VE PRIMARY KEY (ID_VE, JAHR)
);
