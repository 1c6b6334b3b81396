-- Asset numbers of the fixed-asset registers: the counters ANLNR of the federation and of each
-- club. Each call raises the counter and returns the new number in one statement, so two
-- seats never get the same number.
SET TERM ^ ;

CREATE PROCEDURE P_F_SET_NEXT_ANLNR_VB
RETURNS (ANLNR INTEGER)
AS
BEGIN
  ANLNR = NULL;
  UPDATE T_VERBAND SET ANLNR = COALESCE(ANLNR, 0) + 1 ORDER BY ID_VB ROWS 1 RETURNING ANLNR INTO :ANLNR;
END^

CREATE PROCEDURE P_F_SET_NEXT_ANLNR_VE (ID_VE INTEGER)
RETURNS (ANLNR INTEGER)
AS
BEGIN
  ANLNR = NULL;
  UPDATE T_VEREINE SET ANLNR = COALESCE(ANLNR, 0) + 1 WHERE ID_VE = :ID_VE RETURNING ANLNR INTO :ANLNR;
END^

SET TERM ; ^
