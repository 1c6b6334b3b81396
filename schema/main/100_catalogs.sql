-- Catalog of postal codes and places that the entry frames and pickers look up.

CREATE TABLE T_ORTE (
  PLZ   VARCHAR(10) NOT NULL,
  ORT   VARCHAR(80) NOT NULL,
  LAND  VARCHAR(10)
);
CREATE INDEX IX_ORTE_PLZ ON T_ORTE (PLZ);
CREATE INDEX IX_ORTE_LAND ON T_ORTE (LAND);
