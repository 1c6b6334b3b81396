-- A commit over several databases (a data package's import) holds a row of its own here, in
-- its first database, from before the first of them prepares until the last has committed:
-- locked in a transaction of its own, which the server lets go of when the committing seat's
-- connection ends. A seat that attaches finds the commit's transactions waiting in limbo and
-- tries the row named in their description without waiting: a lock it cannot get is a commit
-- still under way, left alone; one it gets is a commit whose seat is gone, which it ends.
CREATE SEQUENCE G_ID_FESTSCHREIB_SPERRE;

CREATE TABLE T_FESTSCHREIB_SPERREN (
  ID_SPERRE BIGINT NOT NULL,
  CONSTRAINT PK_T_FESTSCHREIB_SPERREN PRIMARY KEY (ID_SPERRE)
);

-- Every login commits and ends commits, whatever rights its administrator gave it on the rest.
GRANT SELECT, INSERT, UPDATE, DELETE ON T_FESTSCHREIB_SPERREN TO PUBLIC;
GRANT USAGE ON SEQUENCE G_ID_FESTSCHREIB_SPERRE TO PUBLIC;
