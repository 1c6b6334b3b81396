-- The structure date of this database; the program compares it with the date it expects.
-- NACHARBEIT: the structure date before an adaption whose steps afterwards (the data updates
-- and the delivered report definitions) have not all run; written with the new date and
-- cleared once they have.
CREATE TABLE T_DB_VERSION (
  DBVERSION  VARCHAR(20) NOT NULL,
  VERSNR     INTEGER DEFAULT 0,
  SORTTYPE   VARCHAR(20),
  BLOBTYPE   INTEGER DEFAULT 0,
  DB_UPDATES INTEGER DEFAULT 0,
  NACHARBEIT VARCHAR(20)
);

INSERT INTO T_DB_VERSION (DBVERSION, VERSNR) VALUES ('20.12.2026', 0);
