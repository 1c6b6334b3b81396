-- Values that live as long as one connection: the program sets the editing user (BEARBEITER)
-- after connecting, and the database's own triggers and procedures may read it.
CREATE GLOBAL TEMPORARY TABLE T_GT_USER_TEMP (
  PARAMETERNAME VARCHAR(40) NOT NULL,
  WERT          VARCHAR(600) NOT NULL
) ON COMMIT PRESERVE ROWS;

SET TERM ^ ;

-- Sets one parameter of the current connection.
CREATE PROCEDURE P_SET_GT_USER_PARAMETER (
  PARAMETERNAME VARCHAR(40),
  WERT VARCHAR(600))
AS
BEGIN
  UPDATE OR INSERT INTO T_GT_USER_TEMP (PARAMETERNAME, WERT)
    VALUES (:PARAMETERNAME, COALESCE(:WERT, ''))
    MATCHING (PARAMETERNAME);
END^

SET TERM ; ^
