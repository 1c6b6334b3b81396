-- The charge runs that write as they go (the member charges of a club, the federation's
-- charges of its clubs) record here that they run, so that a run cut off halfway is not
-- invoiced without a word: a run's row is written when it starts and removed when it has
-- ended complete. Whether a recorded run still goes on is told by its lock row below, which
-- every login sees alike (the monitoring tables show a login that is neither SYSDBA nor the
-- owner only its own attachments).
-- ART: M the member charges of club ID_VE, V the federation's charges of its clubs (ID_VE 0).
-- KOSTENARTEN: the cost types the run computed (",1000,2000,"), NULL: all of them.
-- BEGINN and STAND (the last time the run committed what it computed) are the server's times.
-- LAUFT ("M;<club>;<year>") is held by the one run that may compute those charges now: two
-- seats cannot both hold it, and a run that ends early gives it up; one cut off keeps it until
-- the next run finds its lock row free.
CREATE SEQUENCE G_ID_SOLL_LAUF;

CREATE TABLE T_SOLL_LAEUFE (
  ID_LAUF       INTEGER NOT NULL,
  ART           CHAR(1) NOT NULL,
  ID_VE         INTEGER NOT NULL,
  JAHR          INTEGER NOT NULL,
  KOSTENARTEN   VARCHAR(2000),
  RECHNER       VARCHAR(100),
  BENUTZER      VARCHAR(100),
  BEGINN        TIMESTAMP NOT NULL,
  STAND         TIMESTAMP NOT NULL,
  LAUFT         VARCHAR(40),
  CONSTRAINT PK_T_SOLL_LAEUFE PRIMARY KEY (ID_LAUF),
  CONSTRAINT UQ_SOLL_LAEUFE_LAUFT UNIQUE (LAUFT)
);

CREATE INDEX IX_SOLL_LAEUFE_RUN ON T_SOLL_LAEUFE (ART, ID_VE, JAHR);

-- One row per recorded run (the same ID_LAUF), written and committed before the run's row.
-- The running seat holds it locked in a transaction of its own for as long as the run goes on;
-- the others try it without waiting: a lock they cannot get is a run going on, one they get is
-- a run cut off (its seat ended or killed, its connection gone: the server let go of the lock).
-- The run's own writing transactions never touch it.
CREATE TABLE T_SOLL_LAUF_SPERREN (
  ID_LAUF INTEGER NOT NULL,
  CONSTRAINT PK_T_SOLL_LAUF_SPERREN PRIMARY KEY (ID_LAUF)
);

-- Every login that computes charges records its runs and tries the others' locks, whatever
-- rights its administrator gave it on the rest.
GRANT SELECT, INSERT, UPDATE, DELETE ON T_SOLL_LAEUFE TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE ON T_SOLL_LAUF_SPERREN TO PUBLIC;
GRANT USAGE ON SEQUENCE G_ID_SOLL_LAUF TO PUBLIC;
