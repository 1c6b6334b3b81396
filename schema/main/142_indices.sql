-- Activates every inactive index of the program's tables (after a restore that left them
-- inactive). ALTER INDEX rebuilds each one; nothing writes to the system tables directly.

SET TERM ^ ;
CREATE PROCEDURE P_SET_ALL_INDICES
AS
DECLARE VARIABLE IDX VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES
      WHERE RDB$RELATION_NAME STARTING WITH 'T_'
        AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0
        AND RDB$INDEX_INACTIVE > 0
      INTO :IDX
  DO
    EXECUTE STATEMENT 'ALTER INDEX "' || REPLACE(:IDX, '"', '""') || '" ACTIVE';
END^
SET TERM ; ^
