-- Land parcels of the clubs (completed by the land-parcel windows): the club that uses the
-- parcel, its lessor and its area in square metres.

CREATE TABLE T_FLURST (
  ID_FL    INTEGER NOT NULL PRIMARY KEY,
  ID_VE    INTEGER,
  ID_VP    INTEGER,
  FLAECHE  NUMERIC(18,2)
);

CREATE INDEX IX_FLURST_ID_VE ON T_FLURST (ID_VE);
