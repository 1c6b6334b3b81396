-- Bank catalog: one row per German bank code entry; the bank-code lookups read BLZ,
-- KURZBEZ and BIC, the transfer list reads BANK by BIC. Several rows may share a code.

CREATE TABLE T_BANKEN (
  BLZ     VARCHAR(8),
  BANK    VARCHAR(60),
  KURZBEZ VARCHAR(30),
  BIC     VARCHAR(11)
);

CREATE INDEX IX_BANKEN_BLZ ON T_BANKEN (BLZ);
CREATE INDEX IX_BANKEN_BIC ON T_BANKEN (BIC);
