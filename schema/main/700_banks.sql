-- Bank catalog: one row per German bank code entry; the bank-code lookups read BLZ,
-- KURZBEZ and BIC, the transfer list reads BANK by BIC. Several rows may share a code.

CREATE TABLE T_BANKEN (
  BLZ     VARCHAR(8),
  BANK    VARCHAR(60),
  KURZBEZ VARCHAR(30),
  BIC     VARCHAR(11),
  PLZ     VARCHAR(5),
  ORT     VARCHAR(35),
  PAN     VARCHAR(5)
);

CREATE INDEX IX_BANKEN_BLZ ON T_BANKEN (BLZ);
CREATE INDEX IX_BANKEN_BIC ON T_BANKEN (BIC);

SET TERM ^ ;
-- Writes one bank of the bank code file: a row with the bank code is updated, otherwise
-- a new one added. PAN is NULL when the file leaves it blank.
CREATE PROCEDURE P_WRITE_BANK (
  BIC VARCHAR(11), BLZ VARCHAR(8), NAME VARCHAR(60), KURZBEZ VARCHAR(30),
  PLZ VARCHAR(5), ORT VARCHAR(35), PAN VARCHAR(5))
AS
BEGIN
  UPDATE OR INSERT INTO T_BANKEN (BLZ, BANK, KURZBEZ, BIC, PLZ, ORT, PAN)
    VALUES (:BLZ, :NAME, :KURZBEZ, :BIC, :PLZ, :ORT, :PAN)
    MATCHING (BLZ);
END^
SET TERM ; ^
