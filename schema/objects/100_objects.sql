-- The attachment store: pictures, PDF files and other documents of plots, clubs and members.
CREATE SEQUENCE G_ID_B;

CREATE TABLE T_OBJECTS (
  ID_B   BIGINT NOT NULL,
  BEZUG  VARCHAR(2),            -- owner kind: PZ plot, VE club, MG member
  ID_BEZ BIGINT,                -- key of the owner
  EXT    VARCHAR(20),           -- document type: file extension in upper case, no point
  TITEL  VARCHAR(250),
  TEXT   BLOB SUB_TYPE TEXT,
  DATUM  TIMESTAMP,
  OBJECT BLOB SUB_TYPE BINARY,  -- the document's bytes
  CONSTRAINT PK_OBJECTS PRIMARY KEY (ID_B)
);

CREATE INDEX IX_OBJECTS_OWNER ON T_OBJECTS (BEZUG, ID_BEZ);

SET TERM ^ ;
-- A new attachment key. Keys taken over from older databases may lie ahead of the sequence,
-- so a key already in use is skipped.
CREATE PROCEDURE P_GETNEXT_ID_B
RETURNS (ID BIGINT)
AS
BEGIN
  ID = NEXT VALUE FOR G_ID_B;
  WHILE (EXISTS (SELECT 1 FROM T_OBJECTS WHERE ID_B = :ID)) DO
    ID = NEXT VALUE FOR G_ID_B;
  SUSPEND;
END^
SET TERM ; ^
