-- Stored queries of the statement list: a select with optional :PARAMETERS, the database it
-- reads (S main, F bookkeeping, O objects; only the first letter counts), the edition it is
-- meant for (VE club, VB federation, BE both) and the reports that can print its result.
-- Keys below 1000 belong to the statements shipped in the template, so that loading the
-- shipped statements never overwrites one the user wrote.

CREATE TABLE T_SQL_STATEMENTS (
  ID        INTEGER NOT NULL,
  NAME      VARCHAR(100),
  PVERS     VARCHAR(30),
  INFO      VARCHAR(500),
  DATUM     DATE,
  SQLCMD    BLOB SUB_TYPE TEXT,
  DB        VARCHAR(20) DEFAULT 'S',
  REPNAMES  VARCHAR(500),
  ART       VARCHAR(5) DEFAULT 'U',
  SQLTYP    VARCHAR(5) DEFAULT 'S',
  CONSTRAINT PK_SQL_STATEMENTS PRIMARY KEY (ID)
);

ALTER SEQUENCE G_ID_SQL RESTART WITH 1000;

INSERT INTO T_SQL_STATEMENTS (ID, NAME, PVERS, INFO, DATUM, SQLCMD, DB, REPNAMES, ART, SQLTYP)
  VALUES (1, 'Vereine', 'BE', 'Alle Vereine nach Vereinsnummer', '2024-07-26',
          'select * from T_VEREINE order by VNR', 'S', NULL, 'V', 'S');
INSERT INTO T_SQL_STATEMENTS (ID, NAME, PVERS, INFO, DATUM, SQLCMD, DB, REPNAMES, ART, SQLTYP)
  VALUES (2, 'Mitglieder eines Vereins', 'BE', 'Mitglieder des Vereins mit der angegebenen ID', '2024-07-26',
          'select * from T_MITGL where ID_VE = :ID_VE order by MNR', 'S', NULL, 'V', 'S');
INSERT INTO T_SQL_STATEMENTS (ID, NAME, PVERS, INFO, DATUM, SQLCMD, DB, REPNAMES, ART, SQLTYP)
  VALUES (3, 'Mitgliederrechnungen eines Jahres', 'VE', 'Rechnungen an Mitglieder mit Datum im angegebenen Jahr', '2024-07-26',
          'select * from T_VE_REKOPF where extract(year from DATUM) = :JAHR order by RENR', 'S', NULL, 'V', 'S');
INSERT INTO T_SQL_STATEMENTS (ID, NAME, PVERS, INFO, DATUM, SQLCMD, DB, REPNAMES, ART, SQLTYP)
  VALUES (4, 'Vereinsrechnungen eines Jahres', 'VB', 'Rechnungen an Vereine mit Datum im angegebenen Jahr', '2024-07-26',
          'select * from T_VB_REKOPF where extract(year from DATUM) = :JAHR order by RENR', 'S', NULL, 'V', 'S');
INSERT INTO T_SQL_STATEMENTS (ID, NAME, PVERS, INFO, DATUM, SQLCMD, DB, REPNAMES, ART, SQLTYP)
  VALUES (5, 'Inaktive Indizes', 'BE', 'Indizes der Tabellen, die nicht aktiv sind', '2024-07-26',
          'select RDB$INDEX_NAME as INDEXNAME, RDB$RELATION_NAME as TABELLE from RDB$INDICES where RDB$INDEX_INACTIVE > 0', 'S', NULL, 'V', 'S');
