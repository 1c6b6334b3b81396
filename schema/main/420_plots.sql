-- Plots (completed by the plot windows).

CREATE TABLE T_PARZ (
  ID_PZ       INTEGER NOT NULL PRIMARY KEY,
  ID_VE       INTEGER,
  -- The land parcel the plot lies on.
  ID_FL       INTEGER,
  -- The member who leases the plot (NULL or 0: free), its number and suffix, its area.
  ID_MG       INTEGER,
  GARTEN      VARCHAR(20),
  ATT         VARCHAR(5),
  BEREICH     VARCHAR(40),
  -- The plot's class; 'V' marks a virtual plot.
  KL          VARCHAR(2),
  FLAECHE     NUMERIC(18,2),
  POS_ZABL_W  INTEGER DEFAULT 0,
  POS_ZABL_E  INTEGER DEFAULT 0
);

CREATE INDEX IX_PARZ_ID_MG ON T_PARZ (ID_MG);
CREATE INDEX IX_PARZ_ID_FL ON T_PARZ (ID_FL);
