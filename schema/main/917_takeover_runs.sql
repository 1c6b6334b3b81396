-- A takeover run of the predecessor's tables commits step by step: one cut off (the program
-- killed, the connection lost) leaves its earlier steps taken over and the later ones not. It
-- records itself here before its first step and removes its row after its last, so that the
-- takeover window can name a run that ended early, and which steps are missing; a run the user
-- cancelled or that failed was reported when it ended and removes its row as well.
-- SCHRITTE: the steps chosen (their places in the window's list, ",0,7,12,"); ERLEDIGT: those
-- gone through so far, each written in the transaction that commits its step; NACHGEHOLT: the
-- steps of a run cut off that later runs went through (the record goes once none is missing).
-- BEGINN and STAND (the last step committed) are the server's times.
CREATE SEQUENCE G_ID_WUP_LAUF;

CREATE TABLE T_WUP_LAEUFE (
  ID_LAUF   INTEGER NOT NULL,
  SCHRITTE  VARCHAR(200) NOT NULL,
  ERLEDIGT  VARCHAR(200) DEFAULT '' NOT NULL,
  NACHGEHOLT VARCHAR(200) DEFAULT '' NOT NULL,
  RECHNER   VARCHAR(100),
  BENUTZER  VARCHAR(100),
  BEGINN    TIMESTAMP NOT NULL,
  STAND     TIMESTAMP NOT NULL,
  CONSTRAINT PK_T_WUP_LAEUFE PRIMARY KEY (ID_LAUF)
);

-- One row per recorded run (the same ID_LAUF), written and committed before the run's row. The
-- running seat holds it locked in a transaction of its own while the run goes on; the others
-- try it without waiting: a lock they cannot get is a run going on, one they get is a run cut
-- off. The run's own steps never touch it.
CREATE TABLE T_WUP_LAUF_SPERREN (
  ID_LAUF INTEGER NOT NULL,
  CONSTRAINT PK_T_WUP_LAUF_SPERREN PRIMARY KEY (ID_LAUF)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON T_WUP_LAEUFE TO PUBLIC;
GRANT SELECT, INSERT, UPDATE, DELETE ON T_WUP_LAUF_SPERREN TO PUBLIC;
GRANT USAGE ON SEQUENCE G_ID_WUP_LAUF TO PUBLIC;
