-- Grid layouts per program user as older versions kept them; "Alle Gittereinstellungen
-- löschen" empties the current user's rows.

CREATE TABLE T_USR_GRIDS (
  USERNAME  VARCHAR(63) NOT NULL,
  MODUL     VARCHAR(63) NOT NULL,
  FORM      VARCHAR(63) DEFAULT '' NOT NULL,
  COLUMNS   BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_USR_GRIDS PRIMARY KEY (USERNAME, MODUL, FORM)
);
