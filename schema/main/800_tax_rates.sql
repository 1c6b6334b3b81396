-- The rate of a tax code on a date: the row of the code with the latest start on or before
-- that date, so a change of rate never re-rates older bookings. No row for an unknown code or
-- a date before the code's first start.

SET TERM ^ ;

CREATE PROCEDURE P_GET_STPROZENT (STCODE VARCHAR(10), DATUM DATE)
RETURNS (PROZENT NUMERIC(18,4))
AS
BEGIN
  FOR SELECT FIRST 1 S.PROZENT FROM T_STCODE S
      WHERE S.STCODE = :STCODE AND S.BEGINN <= :DATUM
      ORDER BY S.BEGINN DESC
      INTO :PROZENT
  DO
    SUSPEND;
END^

SET TERM ; ^
