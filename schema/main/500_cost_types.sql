-- Cost types (completed by the charges and invoicing windows).

CREATE TABLE T_KOST_ART (
  ID_KA   INTEGER NOT NULL PRIMARY KEY,
  BEZUG   VARCHAR(2),
  TYP     VARCHAR(2),
  TEXT    VARCHAR(80),
  ME      VARCHAR(10),
  DATUM   DATE,
  GRUPPE  VARCHAR(40),
  STATUS  VARCHAR(2),
  NKST    INTEGER
);
