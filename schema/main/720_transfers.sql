-- The transfer and direct-debit list: every payment handed to a bank first becomes one row.
-- TYP 'L' direct debit, 'G' credit transfer. For a debit the payee (columns ending _E) is the club or
-- federation itself, for a transfer the payer (columns ending _Z). A row is open while LS_DATUM is NULL;
-- the SEPA export sets it to the execution date of its file. EBENE is the level that made the
-- row ('V' federation, 'M' club), ID_RE the invoice it came from (NULL: none). LS 'J' lets the DTAUS
-- export take a debit; every new debit row carries it, the user may set it to 'N'.
-- STRASSE, PLZ, ORT, LAND: the address of the other party (the payer of a debit, the payee of a
-- transfer), LAND its country as ISO code; a SEPA file carries it for a bank outside the EEA.

CREATE SEQUENCE G_ID_UEBW;

-- The running number of the SEPA files (message and payment ids): drawn once per file, never reused,
-- also when two seats export at the same second.
CREATE SEQUENCE G_SEPA_MSGID;

CREATE TABLE T_UEBWLIST (
  ID_UEBW     INTEGER NOT NULL,
  TYP         CHAR(1),
  DATUM       DATE,
  EMPF        VARCHAR(70),
  KONTO_E     VARCHAR(20),
  BLZ_E       VARCHAR(15),
  BANK_E      VARCHAR(60),
  IBAN_E      VARCHAR(42),
  BIC_E       VARCHAR(11),
  ZAHLPFL     VARCHAR(70),
  KONTO_Z     VARCHAR(20),
  BLZ_Z       VARCHAR(15),
  BANK_Z      VARCHAR(60),
  IBAN_Z      VARCHAR(42),
  BIC_Z       VARCHAR(11),
  BETRAG      NUMERIC(18,4),
  CURR        VARCHAR(3),
  VZWECK      VARCHAR(140),
  REFNR       VARCHAR(35),
  MANDANT_ID  VARCHAR(35),
  SEPA_DATUM  DATE,
  LS_DATUM    DATE,
  LS          CHAR(1),
  ID_RE       INTEGER,
  EBENE       CHAR(1),
  STRASSE     VARCHAR(60),
  PLZ         VARCHAR(10),
  ORT         VARCHAR(60),
  LAND        VARCHAR(5),
  CONSTRAINT PK_UEBWLIST PRIMARY KEY (ID_UEBW)
);

CREATE INDEX IX_UEBWLIST_ID_RE ON T_UEBWLIST (ID_RE);

SET TERM ^ ;
CREATE PROCEDURE P_GETNEXT_UEBWID
RETURNS (ID BIGINT)
AS
BEGIN
  ID = NEXT VALUE FOR G_ID_UEBW;
  SUSPEND;
END^

-- One SEPA row, as the program has checked and reduced it; dated today. Returns its key. The
-- address of the other party follows the twenty arguments every caller knows, and may be left out.
CREATE PROCEDURE P_WRITE_SEPA_UEBERWEISUNG (
  EMPF VARCHAR(70), TYP CHAR(1), KONTO_E VARCHAR(20), IBAN_E VARCHAR(42), BLZ_E VARCHAR(15),
  BIC_E VARCHAR(11), BANK_E VARCHAR(60), CURR VARCHAR(3), BETRAG NUMERIC(18,4), REFNR VARCHAR(35),
  VZWECK VARCHAR(140), ZAHLPFL VARCHAR(70), KONTO_Z VARCHAR(20), IBAN_Z VARCHAR(42), BLZ_Z VARCHAR(15),
  BIC_Z VARCHAR(11), SEPA_DATUM DATE, MANDANT_ID VARCHAR(35), ID_RE INTEGER, EBENE CHAR(1),
  STRASSE VARCHAR(60) = NULL, PLZ VARCHAR(10) = NULL, ORT VARCHAR(60) = NULL, LAND VARCHAR(5) = NULL)
RETURNS (ID_UEBW INTEGER)
AS
BEGIN
  ID_UEBW = NEXT VALUE FOR G_ID_UEBW;
  INSERT INTO T_UEBWLIST (ID_UEBW, TYP, DATUM, EMPF, KONTO_E, IBAN_E, BLZ_E, BIC_E, BANK_E, CURR, BETRAG,
                          REFNR, VZWECK, ZAHLPFL, KONTO_Z, IBAN_Z, BLZ_Z, BIC_Z, SEPA_DATUM, MANDANT_ID,
                          ID_RE, EBENE, LS, STRASSE, PLZ, ORT, LAND)
  VALUES (:ID_UEBW, :TYP, CURRENT_DATE, :EMPF, :KONTO_E, :IBAN_E, :BLZ_E, :BIC_E, :BANK_E, :CURR, :BETRAG,
          :REFNR, :VZWECK, :ZAHLPFL, :KONTO_Z, :IBAN_Z, :BLZ_Z, :BIC_Z, :SEPA_DATUM, :MANDANT_ID,
          NULLIF(:ID_RE, 0), :EBENE, IIF(:TYP = 'L', 'J', 'N'), :STRASSE, :PLZ, :ORT, :LAND);
END^

-- One row of the older account-number form (no IBAN, no BIC); dated today.
CREATE PROCEDURE P_WRITE_UEBERWEISUNG (
  EMPF VARCHAR(70), TYP CHAR(1), KONTO_E VARCHAR(20), BLZ_E VARCHAR(15), BANK_E VARCHAR(60),
  CURR VARCHAR(3), BETRAG NUMERIC(18,4), REFNR VARCHAR(35), VZWECK VARCHAR(140), ZAHLPFL VARCHAR(70),
  KONTO_Z VARCHAR(20), BLZ_Z VARCHAR(15))
RETURNS (ID_UEBW INTEGER)
AS
BEGIN
  ID_UEBW = NEXT VALUE FOR G_ID_UEBW;
  INSERT INTO T_UEBWLIST (ID_UEBW, TYP, DATUM, EMPF, KONTO_E, BLZ_E, BANK_E, CURR, BETRAG, REFNR, VZWECK,
                          ZAHLPFL, KONTO_Z, BLZ_Z, LS)
  VALUES (:ID_UEBW, :TYP, CURRENT_DATE, :EMPF, :KONTO_E, :BLZ_E, :BANK_E, :CURR, :BETRAG, :REFNR, :VZWECK,
          :ZAHLPFL, :KONTO_Z, :BLZ_Z, IIF(:TYP = 'L', 'J', 'N'));
END^
SET TERM ; ^
