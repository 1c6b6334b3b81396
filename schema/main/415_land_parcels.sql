-- Lessors and the land parcels the clubs lease from them. Keys come from P_GETNEXT_ID_VP and
-- P_GETNEXT_ID_FLST (010_keys.sql). Areas are square metres; the lease per square metre keeps
-- four decimals, the yearly lease of a parcel is RoundCents(EPACHT * FLAECHE).

-- Fractions that are no money (the lessor's processing fee in percent).
CREATE DOMAIN D_FLOAT AS DOUBLE PRECISION;

-- One row per lessor. ZAHLTERMIN1/2 are templates ("TT.MM.") the lessor form hands to the
-- lessor's parcels; VPNR is the reference of the lease transfers.
CREATE TABLE T_VERPACHT (
  ID_VP        INTEGER NOT NULL,
  VPNR         VARCHAR(20),
  MIETERNR     VARCHAR(30),
  ANREDE       VARCHAR(30),
  NAME         VARCHAR(60),
  VORNAME      VARCHAR(60),
  ZUSATZ       VARCHAR(100),
  STRASSE      VARCHAR(60),
  PLZ          VARCHAR(10),
  ORT          VARCHAR(60),
  TEL          VARCHAR(30),
  TEL_FUNK     VARCHAR(30),
  FAX          VARCHAR(30),
  EMAIL        VARCHAR(100),
  GFLAECHE     NUMERIC(18,2),
  ZAHLTERMIN1  VARCHAR(10),
  ZAHLTERMIN2  VARCHAR(10),
  VERWENDUNG   VARCHAR(140),
  BGEBUEHR     D_FLOAT,
  BANK         VARCHAR(60),
  BLZ          VARCHAR(10),
  KTO          VARCHAR(20),
  BIC          VARCHAR(11),
  IBAN         VARCHAR(42),
  TEXT         BLOB SUB_TYPE TEXT,
  F1           VARCHAR(100),
  F2           VARCHAR(100),
  F3           VARCHAR(100),
  F4           VARCHAR(100),
  CONSTRAINT PK_VERPACHT PRIMARY KEY (ID_VP)
);

-- One row per land parcel of a club. GEMARKUNG is one of T_GEMARKUNG (the land tax needs it),
-- KLASSE one of T_KLASS_FLURST. ZAHLTERMIN1/2 are the lease payment dates as "TT.MM."; with
-- both set the yearly lease is paid in two halves.
CREATE TABLE T_FLURST (
  ID_FL         INTEGER NOT NULL,
  ID_VE         INTEGER,
  ID_VP         INTEGER,
  GEMARKUNG     VARCHAR(40),
  FLURSTUECK    VARCHAR(30),
  TEILSTUECK    VARCHAR(20),
  ZUSATZ        VARCHAR(100),
  GRUNDBUCHNR   VARCHAR(30),
  PKN           VARCHAR(30),
  FLAECHE       NUMERIC(18,2),
  EPACHT        NUMERIC(18,4),
  PACHTDATUM    DATE,
  KLASSE        VARCHAR(10),
  GSBPFLICHTIG  CHAR(1) DEFAULT 'N',
  ZAHLTERMIN1   VARCHAR(10),
  ZAHLTERMIN2   VARCHAR(10),
  VZWECK        VARCHAR(140),
  BEMERKUNG     BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_FLURST PRIMARY KEY (ID_FL)
);

CREATE INDEX IX_FLURST_ID_VE ON T_FLURST (ID_VE);
CREATE INDEX IX_FLURST_ID_VP ON T_FLURST (ID_VP);

-- The lease periods of a parcel; the row without ENDE is the current lease.
CREATE TABLE T_FLURST_PACHT (
  ID_FL      INTEGER NOT NULL,
  BEGINN     DATE NOT NULL,
  ENDE       DATE,
  FLAECHE    NUMERIC(18,2),
  EPACHT     NUMERIC(18,4),
  BEMERKUNG  VARCHAR(200),
  CONSTRAINT PK_FLURST_PACHT PRIMARY KEY (ID_FL, BEGINN)
);

-- A lessor's parcels are the plots' lease basis: no path (a grid, a tool, an import) may
-- delete a lessor while a parcel still names him. An import that replaces both deletes the
-- parcels first.
CREATE EXCEPTION E_VERPAECHTER_FLURST 'Dem Verpächter sind noch Flurstücke zugeordnet; er kann nicht gelöscht werden.
Weisen Sie die Flurstücke erst einem anderen Verpächter zu.';

SET TERM ^ ;

CREATE TRIGGER T_VERPACHT_BD FOR T_VERPACHT
ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  IF (EXISTS(SELECT 1 FROM T_FLURST F WHERE F.ID_VP = OLD.ID_VP)) THEN
    EXCEPTION E_VERPAECHTER_FLURST;
END^

SET TERM ; ^
