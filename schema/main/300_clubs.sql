-- The federation and its clubs.

CREATE TABLE T_VERBAND (
  ID_VB    INTEGER NOT NULL,
  -- Short name, full name, addition, address, web address.
  VERBAND  VARCHAR(60),
  NAME     VARCHAR(100),
  ZUSATZ   VARCHAR(100),
  STRASSE  VARCHAR(60),
  PLZ      VARCHAR(10),
  ORT      VARCHAR(60),
  INET     VARCHAR(100),
  -- Tax number, tax office, tax liability (J/N).
  STEUERNR VARCHAR(30),
  FINANZAMT VARCHAR(60),
  STPFLICHT CHAR(1) DEFAULT 'N',
  -- Federation part of the newspaper subscription number; next fixed-asset number.
  ZBNR1    VARCHAR(20),
  ANLNR    INTEGER,
  -- Bank 1 takes the clubs' payments and pays the leases; banks 2 and 3 are informative.
  -- BANKTITEL1/2: the account titles the predecessor program kept for banks 1 and 2.
  BANKTITEL1 VARCHAR(60),
  BANKTITEL2 VARCHAR(60),
  BANK1    VARCHAR(60),
  BLZ1     VARCHAR(10),
  KTO1     VARCHAR(20),
  BIC1     VARCHAR(11),
  IBAN1    VARCHAR(42),
  BANK2    VARCHAR(60),
  BLZ2     VARCHAR(10),
  KTO2     VARCHAR(20),
  BIC2     VARCHAR(11),
  IBAN2    VARCHAR(42),
  BANK3    VARCHAR(60),
  BLZ3     VARCHAR(10),
  KTO3     VARCHAR(20),
  BIC3     VARCHAR(11),
  IBAN3    VARCHAR(42),
  GLAEUBIGER_ID VARCHAR(35),
  -- Current invoice and reminder form sets (names in T_VB_REFORM).
  REFORMULAR   VARCHAR(40),
  MAHNFORMULAR VARCHAR(40),
  -- Federation number and contact person, as the federations table imports them.
  VBNR     VARCHAR(20),
  ANSPRECHPARTNER VARCHAR(100),
  CONSTRAINT PK_VERBAND PRIMARY KEY (ID_VB)
);

-- One row per club. Yes/no columns hold 'J' or 'N'; KL 'V' marks a virtual club (one that
-- holds e.g. members without a club of their own). Areas are square metres.
CREATE TABLE T_VEREINE (
  ID_VE              INTEGER NOT NULL,
  -- Identity: free club number (also the default mandate reference), short name (also the
  -- name on bank files), full name, contribution groups each followed by a comma.
  VNR                VARCHAR(20),
  VEREIN             VARCHAR(60),
  NAME               VARCHAR(100),
  ZUSATZ             VARCHAR(100),
  STANDORT           VARCHAR(100),
  KL                 VARCHAR(2),
  UGRUPPE            VARCHAR(200),
  TEXT               BLOB SUB_TYPE TEXT,
  F1                 VARCHAR(100),
  F2                 VARCHAR(100),
  F3                 VARCHAR(100),
  F4                 VARCHAR(100),
  F5                 VARCHAR(100),
  F6                 VARCHAR(100),
  -- Address and contact.
  STRASSE            VARCHAR(60),
  PLZ                VARCHAR(10),
  ORT                VARCHAR(60),
  TEL1               VARCHAR(30),
  TEL2               VARCHAR(30),
  FAX                VARCHAR(30),
  EMAIL              VARCHAR(100),
  INET               VARCHAR(100),
  -- Registry.
  GEGRUENDET         DATE,
  VREGISTER          VARCHAR(60),
  REGNR              VARCHAR(30),
  REGDATUM           DATE,
  KARTNR             VARCHAR(30),
  -- Bank account, creditor id, direct-debit consent and mandate reference (empty: VNR);
  -- payment kind and mode (J yearly, H half-yearly) of the club as an invoice recipient.
  BANK               VARCHAR(60),
  BLZ                VARCHAR(10),
  BIC                VARCHAR(11),
  KTO                VARCHAR(20),
  IBAN               VARCHAR(42),
  GLAEUBIGER_ID      VARCHAR(35),
  SEPA_DATUM         DATE,
  MANDATS_REF        VARCHAR(35),
  ZAHLART            VARCHAR(20),
  ZAHLUNGSMODUS      CHAR(1),
  -- Where invoices to the club go, and the member the address was taken from.
  RVN_ZEILE1         VARCHAR(100),
  RANREDE            VARCHAR(30),
  RNAME              VARCHAR(60),
  RZUSATZ            VARCHAR(100),
  RVORNAME           VARCHAR(60),
  RSTRASSE           VARCHAR(60),
  RPLZ               VARCHAR(10),
  RORT               VARCHAR(60),
  REMAIL             VARCHAR(100),
  RID_MG             INTEGER,
  -- Tax office, liability, non-profit filings and elections.
  STEUERNR           VARCHAR(30),
  FINANZAMT          VARCHAR(60),
  FSTRASSE           VARCHAR(60),
  FPLZ               VARCHAR(10),
  FORT               VARCHAR(60),
  STPFLICHT          CHAR(1) DEFAULT 'N',
  LA_STEUER_GEM      DATE,
  LA_KG_GEM          DATE,
  TX_STEUER_GEM      VARCHAR(100),
  TX_KG_GEM          VARCHAR(100),
  WAHLPERIODE        INTEGER,
  N_WAHLTERMIN       DATE,
  -- Areas and counts.
  FLAECHE_GES        NUMERIC(18,2),
  FLAECHE_KG         NUMERIC(18,2),
  FLAECHE_OEFF       NUMERIC(18,2),
  FLAECHE_A          NUMERIC(18,2),
  FLAECHE_B          NUMERIC(18,2),
  FLAECHE_C          NUMERIC(18,2),
  FLAECHE_S          NUMERIC(18,2),
  FLAECHE_BELEGT     NUMERIC(18,2),
  FLAECHE_LEER       NUMERIC(18,2),
  PARZELLEN          INTEGER,
  LEERSTEHEND        INTEGER,
  VIRTUELL           INTEGER,
  GARTENHEIME        INTEGER,
  PLAETZE            INTEGER,
  GEWERBLICHGENUTZT  CHAR(1) DEFAULT 'N',
  -- The club's own insurances.
  RECHTSSCHUTZVERS   VARCHAR(100),
  VHAFTPFLICHTVERS   VARCHAR(100),
  KOLLUNFALLVERS     VARCHAR(100),
  -- Billing: current invoice and reminder form sets, invoice-number prefix, bookkeeping
  -- kept for the club, next fixed-asset number, club part of the newspaper number.
  REFORMULAR         VARCHAR(40),
  MAHNFORMULAR       VARCHAR(40),
  PREFIX_RE          VARCHAR(4),
  MITFIBU            CHAR(1) DEFAULT 'N',
  ANLNR              INTEGER,
  ZBNR2              VARCHAR(20),
  ID_MG1             INTEGER,
  LOGO               D_BLOB_0,
  CONSTRAINT PK_VEREINE PRIMARY KEY (ID_VE)
);

SET TERM ^ ;

-- The IBAN is stored as the club form keeps it: upper case, without blanks. Every write of a
-- club row applies this; "Update (Konsolidierung)" runs it once for all clubs.
CREATE TRIGGER T_VEREINE_BIU FOR T_VEREINE BEFORE INSERT OR UPDATE
AS
BEGIN
  IF (NEW.IBAN IS NOT NULL) THEN
    NEW.IBAN = UPPER(REPLACE(NEW.IBAN, ' ', ''));
END^

-- The federation's IBANs are kept like the clubs': upper case, without blanks.
CREATE TRIGGER T_VERBAND_BIU FOR T_VERBAND BEFORE INSERT OR UPDATE
AS
BEGIN
  IF (NEW.IBAN1 IS NOT NULL) THEN
    NEW.IBAN1 = UPPER(REPLACE(NEW.IBAN1, ' ', ''));
  IF (NEW.IBAN2 IS NOT NULL) THEN
    NEW.IBAN2 = UPPER(REPLACE(NEW.IBAN2, ' ', ''));
  IF (NEW.IBAN3 IS NOT NULL) THEN
    NEW.IBAN3 = UPPER(REPLACE(NEW.IBAN3, ' ', ''));
  IF (NEW.STPFLICHT IS NULL OR TRIM(NEW.STPFLICHT) = '') THEN
    NEW.STPFLICHT = 'N';
END^

-- 'J' when the client (0: the federation, else a club key) is liable to VAT.
CREATE PROCEDURE P_GET_STPFLICHT (ID INTEGER)
RETURNS (OK CHAR(1))
AS
BEGIN
  OK = 'N';
  IF (ID = 0) THEN
    SELECT FIRST 1 COALESCE(STPFLICHT, 'N') FROM T_VERBAND ORDER BY ID_VB INTO :OK;
  ELSE
    SELECT COALESCE(STPFLICHT, 'N') FROM T_VEREINE WHERE ID_VE = :ID INTO :OK;
  SUSPEND;
END^

CREATE PROCEDURE P_GET_VNR (ID_VE INTEGER)
RETURNS (VNR VARCHAR(20))
AS
BEGIN
  VNR = NULL;
  SELECT VNR FROM T_VEREINE WHERE ID_VE = :ID_VE INTO :VNR;
  SUSPEND;
END^

SET TERM ; ^
