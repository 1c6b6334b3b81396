-- Data updates that follow a structure adaption of the main database.

CREATE DOMAIN D_BLOB_0 AS BLOB SUB_TYPE 0 SEGMENT SIZE 80;

SET TERM ^ ;
-- Brings the data of the main database up to the given structure date after the structure
-- was adapted. This is the first structure of the program: no older data needs converting.
CREATE PROCEDURE P_UPDATE_DB (DBVERSION VARCHAR(20))
AS
BEGIN
  EXIT;
END^
SET TERM ; ^
