-- Invoice and reminder form sets of the federation and of the clubs: the texts, terms and
-- logo one kind of document (TYP R invoice, M1 first reminder, M2 second reminder) of one
-- sender carries. ABSENDER is the letterhead as rich text (RTF); the footer, payment-term and
-- direct-debit texts may hold the placeholders the print replaces. ZZTAGE (days after the
-- invoice date) and ZZIELDATUM (a fixed due date) exclude each other. FORMFILE names the
-- report definition that prints the set. The type is part of the key: a sender's reminder
-- form name holds its M1 and its M2 set side by side.

CREATE TABLE T_VB_REFORM (
  ID_VB      INTEGER DEFAULT 1 NOT NULL,
  FORMULAR   VARCHAR(40) NOT NULL,
  TYP        VARCHAR(2) DEFAULT 'R' NOT NULL,
  FORMFILE   VARCHAR(80),
  ABSENDER   BLOB SUB_TYPE TEXT,
  TITEL      VARCHAR(80),
  UZEICHEN   VARCHAR(40),
  KOPFTEXT   BLOB SUB_TYPE TEXT,
  FUSSTEXT   BLOB SUB_TYPE TEXT,
  ZZTEXT     BLOB SUB_TYPE TEXT,
  LSTEXT     BLOB SUB_TYPE TEXT,
  ZZTAGE     INTEGER,
  ZZIELDATUM DATE,
  LOGO       D_BLOB_0,
  CONSTRAINT PK_VB_REFORM PRIMARY KEY (ID_VB, FORMULAR, TYP)
);

-- A club's sets; ABSZEILE is the sender line of the address window (empty: the club). The
-- last four columns hold a fixed standard invoice's data: representation, date of the
-- members' resolution, billing year, billing year of water and electricity.
CREATE TABLE T_VE_REFORM (
  ID_VE      INTEGER NOT NULL,
  FORMULAR   VARCHAR(40) NOT NULL,
  TYP        VARCHAR(2) DEFAULT 'R' NOT NULL,
  FORMFILE   VARCHAR(80),
  ABSENDER   BLOB SUB_TYPE TEXT,
  ABSZEILE   VARCHAR(200),
  TITEL      VARCHAR(80),
  UZEICHEN   VARCHAR(40),
  KOPFTEXT   BLOB SUB_TYPE TEXT,
  FUSSTEXT   BLOB SUB_TYPE TEXT,
  ZZTEXT     BLOB SUB_TYPE TEXT,
  LSTEXT     BLOB SUB_TYPE TEXT,
  ZZTAGE     INTEGER,
  ZZIELDATUM DATE,
  LOGO       D_BLOB_0,
  VERTRETUNG VARCHAR(200),
  BESCHLUSSDATUM DATE,
  ABRJAHR    INTEGER,
  ABRJAHR_WASTR INTEGER,
  CONSTRAINT PK_VE_REFORM PRIMARY KEY (ID_VE, FORMULAR, TYP)
);

SET TERM ^ ;
-- The report that prints a set follows from its type: invoices or reminders.
CREATE TRIGGER T_VB_REFORM_BIU FOR T_VB_REFORM BEFORE INSERT OR UPDATE
AS
BEGIN
  IF (NEW.FORMFILE IS NULL OR NEW.FORMFILE = '') THEN
  BEGIN
    IF (NEW.TYP = 'R') THEN
      NEW.FORMFILE = 'VB_Rechnung';
    ELSE
      NEW.FORMFILE = 'VB_Mahnung';
  END
END^

CREATE TRIGGER T_VE_REFORM_BIU FOR T_VE_REFORM BEFORE INSERT OR UPDATE
AS
BEGIN
  IF (NEW.FORMFILE IS NULL OR NEW.FORMFILE = '') THEN
  BEGIN
    IF (NEW.TYP = 'R') THEN
      NEW.FORMFILE = 'VE_Rechnung';
    ELSE
      NEW.FORMFILE = 'VE_Mahnung';
  END
END^
SET TERM ; ^
