-- Plots: what a club leases to its members, and the tenants each plot had.
--
-- A plot belongs to one club (ID_VE above 0, also for plots made in bulk). ID_MG is the
-- current tenant; NULL or 0 means the plot is free. GARTEN is the plot number as the club
-- writes it ("12", "A12"): text, compared as text. KL is P (physical) or V (virtual, e.g. the
-- clubhouse; area 0); NULL counts as physical. Amounts are NUMERIC(18,4) (money), areas
-- NUMERIC(18,2) in square metres. A plot pays property tax A or B, never both.

CREATE TABLE T_PARZ (
  ID_PZ             INTEGER NOT NULL,
  ID_VE             INTEGER NOT NULL,
  -- The land parcel the plot lies on and that parcel's lessor (copied when the parcel is chosen).
  ID_FL             INTEGER,
  ID_VP             INTEGER,
  ID_MG             INTEGER,
  GARTEN            VARCHAR(20),
  ATT               VARCHAR(10),
  BEREICH           VARCHAR(40),
  LAGE              VARCHAR(100),
  KL                VARCHAR(2) DEFAULT 'P',
  FLAECHE           NUMERIC(18,2),
  WERT              NUMERIC(18,4),
  PREISLAUTKAUF     NUMERIC(18,4),
  GSA               NUMERIC(18,4) DEFAULT 0,
  GSB               NUMERIC(18,4) DEFAULT 0,
  WASSER            CHAR(1) DEFAULT 'N',
  ELT               CHAR(1) DEFAULT 'N',
  -- Position of the plot in the water and electricity reading rounds.
  POS_ZABL_W        INTEGER DEFAULT 0,
  POS_ZABL_E        INTEGER DEFAULT 0,
  -- Date of the last change of tenant (kept with every change of ID_MG).
  LPACHTWECHSEL     DATE,
  BERAEUMT          CHAR(1) DEFAULT 'N',
  MONAT_BERAEUMUNG  VARCHAR(20),
  BEMERKUNG         BLOB SUB_TYPE TEXT,
  F1                VARCHAR(100),
  F2                VARCHAR(100),
  F3                VARCHAR(100),
  F4                VARCHAR(100),
  -- The garden house and what else stands on the plot.
  LFLAECHE          NUMERIC(18,2),
  KELLERFL          NUMERIC(18,2),
  FSFL              NUMERIC(18,2),
  GEWFLAECHE        NUMERIC(18,2),
  BAUART            VARCHAR(20),
  BJAHR             VARCHAR(10),
  LWERTABSCH        DATE,
  NEBENGEBART       VARCHAR(60),
  TIERART           VARCHAR(60),
  TOILETTENART      VARCHAR(30),
  DUSCHE            CHAR(1) DEFAULT 'N',
  ESSE              CHAR(1) DEFAULT 'N',
  KOMPOSTBER        CHAR(1) DEFAULT 'N',
  SPUELE            CHAR(1) DEFAULT 'N',
  WASSINLAUBE       CHAR(1) DEFAULT 'N',
  WASCHBECKEN       CHAR(1) DEFAULT 'N',
  WASAMMEL          CHAR(1) DEFAULT 'N',
  WAFLIESSEND       CHAR(1) DEFAULT 'N',
  WABRUNNEN         CHAR(1) DEFAULT 'N',
  WAAUSSEN          CHAR(1) DEFAULT 'N',
  TIERHALTER        CHAR(1) DEFAULT 'N',
  ELTINLAUBE        CHAR(1) DEFAULT 'N',
  NEBENGEB          CHAR(1) DEFAULT 'N',
  BAUABNAHME        CHAR(1) DEFAULT 'N',
  TEICH             CHAR(1) DEFAULT 'N',
  TOILETTE          CHAR(1) DEFAULT 'N',
  PARKPLATZ         CHAR(1) DEFAULT 'N',
  PROPAN            CHAR(1) DEFAULT 'N',
  CONSTRAINT PK_PARZ PRIMARY KEY (ID_PZ),
  -- No plot without its club: neither "none chosen" (0) nor "none since the start" (-1).
  CONSTRAINT CK_PARZ_ID_VE CHECK (ID_VE > 0)
);

CREATE INDEX IX_PARZ_ID_VE ON T_PARZ (ID_VE);
CREATE INDEX IX_PARZ_ID_MG ON T_PARZ (ID_MG);
CREATE INDEX IX_PARZ_ID_FL ON T_PARZ (ID_FL);

-- The tenants of a plot, one row per lease period; the row without ENDE is the running lease.
-- Every change of T_PARZ.ID_MG ends the running lease and starts one for the new tenant in the
-- same transaction; the rows can be corrected by hand afterwards.
CREATE SEQUENCE G_ID_PARZ_PACHT;

CREATE TABLE T_PARZ_PACHT (
  ID_PACHT  INTEGER NOT NULL,
  ID_PZ     INTEGER NOT NULL,
  ID_MG     INTEGER,
  ID_VE     INTEGER,
  BEGINN    DATE,
  ENDE      DATE,
  CONSTRAINT PK_PARZ_PACHT PRIMARY KEY (ID_PACHT)
);

CREATE INDEX IX_PARZ_PACHT_ID_PZ ON T_PARZ_PACHT (ID_PZ);

SET TERM ^ ;

-- A lease row written without a key (the history grid, an import) gets the next one.
CREATE TRIGGER T_PARZ_PACHT_BI FOR T_PARZ_PACHT
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID_PACHT IS NULL) THEN
    NEW.ID_PACHT = NEXT VALUE FOR G_ID_PARZ_PACHT;
END^

CREATE PROCEDURE P_GETNEXT_ID_PARZ_PACHT
RETURNS (ID INTEGER)
AS
BEGIN
  ID = NEXT VALUE FOR G_ID_PARZ_PACHT;
  SUSPEND;
END^

-- The date of the plot's last change of tenant: the latest start or end of its lease periods;
-- NULL when the plot never had a tenant.
CREATE PROCEDURE P_GET_L_PAECHTERWECHSEL (ID_PZ INTEGER)
RETURNS (LPW DATE)
AS
DECLARE VARIABLE LAST_BEGINN DATE;
DECLARE VARIABLE LAST_ENDE DATE;
BEGIN
  SELECT MAX(BEGINN), MAX(ENDE) FROM T_PARZ_PACHT WHERE ID_PZ = :ID_PZ
    INTO :LAST_BEGINN, :LAST_ENDE;
  LPW = LAST_BEGINN;
  IF (LAST_ENDE IS NOT NULL AND (LPW IS NULL OR LAST_ENDE > LPW)) THEN
    LPW = LAST_ENDE;
  SUSPEND;
END^

SET TERM ; ^
