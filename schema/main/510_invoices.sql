-- Invoices of a club to its members (T_VE_*) and of the federation to its clubs (T_VB_*):
-- headers and their numbered positions. All amounts have four decimals; totals are whole cents.
--
-- States (STATUS): E draft, O open (printed), B paid (open amount 0.10 or less), S cancelled,
-- Z reset (its charges released). Payment kind (ZA): first letter of the recipient's kind,
-- Ü transfer, L direct debit, B cash, R instalments. Payment mode (ZM): J yearly,
-- H half-yearly. SEL: J when marked in the invoice list.
--
-- An invoice number is unique per sender: (ID_ABS, RENR) for a club's member invoices, RENR
-- alone for the federation's invoices (its sender is always 1). Two seats drawing a number at
-- once meet at these constraints; the one that loses takes the next number. A manual draft has
-- no number until it is typed, so drafts without one do not meet each other.

CREATE TABLE T_VE_REKOPF (
  ID_RE      INTEGER NOT NULL PRIMARY KEY,
  RENR       VARCHAR(30),
  ID_MG      INTEGER,
  ID_ABS     INTEGER,
  ANREDE     VARCHAR(30),
  NAME       VARCHAR(100),
  VORNAME    VARCHAR(60),
  STRASSE    VARCHAR(60),
  PLZ        VARCHAR(10),
  ORT        VARCHAR(60),
  DATUM      DATE,
  DRUCKDATUM DATE,
  ZAHLZIEL   DATE,
  ZAHLTAG    DATE,
  ABR_JAHR   VARCHAR(10),
  STATUS     CHAR(1) DEFAULT 'E',
  SUMME      NUMERIC(18,4) DEFAULT 0,
  OSUMME     NUMERIC(18,4) DEFAULT 0,
  MAHN1GEB   NUMERIC(18,4) DEFAULT 0,
  MAHN2GEB   NUMERIC(18,4) DEFAULT 0,
  MAHN1BEZ   NUMERIC(18,4) DEFAULT 0,
  MAHN2BEZ   NUMERIC(18,4) DEFAULT 0,
  MDAT1      DATE,
  MDAT2      DATE,
  KONTO_M1   VARCHAR(20),
  KONTO_M2   VARCHAR(20),
  ZA         CHAR(1),
  ZM         CHAR(1),
  LS_DATUM   DATE,
  LS_STATUS  VARCHAR(10),
  SEL        CHAR(1) DEFAULT 'N'
);

-- Not a constraint over (ID_ABS, RENR): that one takes a second draft of the same club without
-- a number for a duplicate of the first.
CREATE UNIQUE INDEX UQ_VE_REKOPF_RENR ON T_VE_REKOPF
  COMPUTED BY (IIF(RENR IS NULL, NULL, COALESCE(ID_ABS, 0) || '/' || RENR));
CREATE INDEX IX_VE_REKOPF_RENR ON T_VE_REKOPF (ID_ABS, RENR);
CREATE INDEX IX_VE_REKOPF_ID_MG ON T_VE_REKOPF (ID_MG);

CREATE TABLE T_VE_REPOS (
  ID_RE      INTEGER NOT NULL,
  POS        INTEGER NOT NULL,
  ID_SOLL    INTEGER,
  TEXT       VARCHAR(200),
  ZUSATZ     VARCHAR(200),
  ANHANG     BLOB SUB_TYPE TEXT,
  DA         CHAR(1) DEFAULT 'N',
  KONTO      VARCHAR(20),
  ME         VARCHAR(10),
  NKST       INTEGER DEFAULT 2,
  BMENGE     NUMERIC(18,4) DEFAULT 0,
  EBETRAG    NUMERIC(18,4) DEFAULT 0,
  GBETRAG    NUMERIC(18,4) DEFAULT 0,
  BEZAHLT    NUMERIC(18,4) DEFAULT 0,
  CONSTRAINT PK_VE_REPOS PRIMARY KEY (ID_RE, POS)
);

CREATE INDEX IX_VE_REPOS_ID_SOLL ON T_VE_REPOS (ID_SOLL);

CREATE TABLE T_VB_REKOPF (
  ID_RE      INTEGER NOT NULL PRIMARY KEY,
  RENR       VARCHAR(30),
  ID_VE      INTEGER,
  ID_ABS     INTEGER,
  ANREDE     VARCHAR(30),
  NAME       VARCHAR(100),
  VORNAME    VARCHAR(60),
  STRASSE    VARCHAR(60),
  PLZ        VARCHAR(10),
  ORT        VARCHAR(60),
  DATUM      DATE,
  DRUCKDATUM DATE,
  ZAHLZIEL   DATE,
  ZAHLTAG    DATE,
  ABR_JAHR   VARCHAR(10),
  STATUS     CHAR(1) DEFAULT 'E',
  SUMME      NUMERIC(18,4) DEFAULT 0,
  OSUMME     NUMERIC(18,4) DEFAULT 0,
  MAHN1GEB   NUMERIC(18,4) DEFAULT 0,
  MAHN2GEB   NUMERIC(18,4) DEFAULT 0,
  MAHN1BEZ   NUMERIC(18,4) DEFAULT 0,
  MAHN2BEZ   NUMERIC(18,4) DEFAULT 0,
  MDAT1      DATE,
  MDAT2      DATE,
  KONTO_M1   VARCHAR(20),
  KONTO_M2   VARCHAR(20),
  ZA         CHAR(1),
  ZM         CHAR(1),
  LS_DATUM   DATE,
  LS_STATUS  VARCHAR(10),
  SEL        CHAR(1) DEFAULT 'N',
  CONSTRAINT UQ_VB_REKOPF_RENR UNIQUE (RENR)
);

CREATE INDEX IX_VB_REKOPF_ID_VE ON T_VB_REKOPF (ID_VE);

CREATE TABLE T_VB_REPOS (
  ID_RE      INTEGER NOT NULL,
  POS        INTEGER NOT NULL,
  ID_SOLL    INTEGER,
  TEXT       VARCHAR(200),
  ZUSATZ     VARCHAR(200),
  ANHANG     BLOB SUB_TYPE TEXT,
  DA         CHAR(1) DEFAULT 'N',
  KONTO      VARCHAR(20),
  ME         VARCHAR(10),
  NKST       INTEGER DEFAULT 2,
  BMENGE     NUMERIC(18,4) DEFAULT 0,
  EBETRAG    NUMERIC(18,4) DEFAULT 0,
  GBETRAG    NUMERIC(18,4) DEFAULT 0,
  BEZAHLT    NUMERIC(18,4) DEFAULT 0,
  CONSTRAINT PK_VB_REPOS PRIMARY KEY (ID_RE, POS)
);

CREATE INDEX IX_VB_REPOS_ID_SOLL ON T_VB_REPOS (ID_SOLL);

-- The highest counter ever drawn per sender and number stem (the sender's prefix, the two-digit
-- year and the recipient part): 'VE' for a club's invoices to its members (sender the club),
-- 'VB' for the federation's to its clubs (sender 1). The next number is drawn above it and above
-- every number present, so the number of a deleted invoice is never given again. Deleting or
-- replacing invoices leaves these rows as they are.
CREATE TABLE T_RENR_STAND (
  EBENE    CHAR(2) NOT NULL,
  ID_ABS   INTEGER NOT NULL,
  STAMM    VARCHAR(30) NOT NULL,
  ZAEHLER  INTEGER NOT NULL,
  CONSTRAINT PK_RENR_STAND PRIMARY KEY (EBENE, ID_ABS, STAMM),
  CONSTRAINT CK_RENR_STAND_EBENE CHECK (EBENE IN ('VE', 'VB'))
);
