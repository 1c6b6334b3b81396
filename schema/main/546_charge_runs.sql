-- The charge runs that write as they go (the member charges of a club, the federation's
-- charges of its clubs) record here that they run, so that a run cut off halfway is not
-- invoiced without a word: a run's row is written when it starts and removed when it has
-- ended complete. A row whose attachment is still there is a run going on at that seat; a row
-- whose attachment is gone (or empty: the run ended early at its seat) is a run cut off.
-- ART: M the member charges of club ID_VE, V the federation's charges of its clubs (ID_VE 0).
-- KOSTENARTEN: the cost types the run computed (",1000,2000,"), NULL: all of them.
-- BEGINN and STAND (the last time the run committed what it computed) are the server's times;
-- ATTACHMENT_ID is the run's CURRENT_CONNECTION. LAUFT ("M;<club>;<year>") is held by the one
-- run that may compute those charges now: two seats cannot both hold it, and a run that ends
-- early gives it up; one cut off keeps it until the next run finds its attachment gone.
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
  ATTACHMENT_ID BIGINT,
  LAUFT         VARCHAR(40),
  CONSTRAINT PK_T_SOLL_LAEUFE PRIMARY KEY (ID_LAUF),
  CONSTRAINT UQ_SOLL_LAEUFE_LAUFT UNIQUE (LAUFT)
);

CREATE INDEX IX_SOLL_LAEUFE_RUN ON T_SOLL_LAEUFE (ART, ID_VE, JAHR);
