-- Deletes the meter readings of the main meters and of the plot meters dated in the given
-- year or earlier; returns how many rows went. The reading tables are named here, not
-- taken from the caller; a reading table this database does not have yet is passed over.

SET TERM ^ ;
CREATE PROCEDURE P_DEL_Z_ABL (JAHR INTEGER)
RETURNS (ANZAHL INTEGER)
AS
DECLARE VARIABLE TAB VARCHAR(63);
DECLARE VARIABLE N INTEGER;
BEGIN
  ANZAHL = 0;
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
      WHERE RDB$RELATION_NAME IN ('T_HAUPT_WZ_ABL', 'T_HAUPT_EZ_ABL', 'T_PARZ_WZ_ABL', 'T_PARZ_EZ_ABL')
      INTO :TAB
  DO
  BEGIN
    EXECUTE STATEMENT ('SELECT COUNT(*) FROM ' || :TAB || ' WHERE EXTRACT(YEAR FROM DATUM) <= ?') (:JAHR)
      INTO :N;
    EXECUTE STATEMENT ('DELETE FROM ' || :TAB || ' WHERE EXTRACT(YEAR FROM DATUM) <= ?') (:JAHR);
    ANZAHL = ANZAHL + N;
  END
END^
SET TERM ; ^
