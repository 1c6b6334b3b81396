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

SET TERM ^ ;
-- The delivered form sets "Standard" of a sender ('VB' the federation, 'VE' a club): invoice R,
-- first and second reminder M1 and M2, printed with the program's own definitions. The texts
-- hold the placeholders the print fills in ([DATUM] the due date, [IBAN], [MANDANTEN_ID],
-- [GLÄUBIGER_ID]); the sender block stays empty, so the letter names the sender's own row.
CREATE PROCEDURE P_STANDARD_REFORM (SENDER VARCHAR(2))
RETURNS (TYP VARCHAR(2), FORMFILE VARCHAR(80), TITEL VARCHAR(80), KOPFTEXT VARCHAR(200), ZZTEXT VARCHAR(200),
         LSTEXT VARCHAR(200), FUSSTEXT VARCHAR(200), ZZTAGE INTEGER)
AS
BEGIN
  TYP = 'R';
  FORMFILE = SENDER || '_RECHNUNG';
  TITEL = 'Rechnung';
  KOPFTEXT = 'Wir stellen Ihnen die folgenden Positionen in Rechnung.';
  ZZTEXT = 'Bitte überweisen Sie den Rechnungsbetrag ohne Abzüge bis zum [DATUM] unter Angabe der Rechnungsnummer.';
  LSTEXT = 'Der Rechnungsbetrag wird mit der Mandatsreferenz [MANDANTEN_ID] zu unserer Gläubiger-ID [GLÄUBIGER_ID] '
           || 'von Ihrem Konto [IBAN] eingezogen.';
  FUSSTEXT = 'Mit freundlichen Grüßen';
  ZZTAGE = 14;
  SUSPEND;
  FORMFILE = SENDER || '_MAHNUNG';
  LSTEXT = NULL;
  FUSSTEXT = 'Sollten Sie inzwischen gezahlt haben, betrachten Sie dieses Schreiben bitte als gegenstandslos.';
  TYP = 'M1';
  TITEL = '1. Mahnung';
  KOPFTEXT = 'Sicher haben Sie übersehen, dass die folgenden Rechnungen noch nicht bezahlt sind.';
  ZZTEXT = 'Bitte überweisen Sie den Gesamtbetrag bis zum [DATUM].';
  SUSPEND;
  TYP = 'M2';
  TITEL = '2. Mahnung';
  KOPFTEXT = 'Trotz unserer Mahnung sind die folgenden Rechnungen noch nicht bezahlt.';
  ZZTEXT = 'Bitte überweisen Sie den Gesamtbetrag umgehend, spätestens bis zum [DATUM].';
  ZZTAGE = 7;
  SUSPEND;
END^

-- A club's own "Standard" sets, each made when the club has no set of that name and type; the
-- club's current invoice and reminder form become "Standard" where none is chosen. Sets the
-- club has are left as they are.
CREATE PROCEDURE P_SET_VE_STANDARD_REFORM (ID_VE INTEGER)
AS
BEGIN
  INSERT INTO T_VE_REFORM (ID_VE, FORMULAR, TYP, FORMFILE, TITEL, KOPFTEXT, ZZTEXT, LSTEXT, FUSSTEXT, ZZTAGE)
    SELECT :ID_VE, 'Standard', P.TYP, P.FORMFILE, P.TITEL, P.KOPFTEXT, P.ZZTEXT, P.LSTEXT, P.FUSSTEXT, P.ZZTAGE
      FROM P_STANDARD_REFORM('VE') P
     WHERE NOT EXISTS (SELECT 1 FROM T_VE_REFORM F
                        WHERE F.ID_VE = :ID_VE AND UPPER(F.FORMULAR) = 'STANDARD' AND F.TYP = P.TYP);
  UPDATE T_VEREINE V SET V.REFORMULAR = 'Standard'
   WHERE V.ID_VE = :ID_VE AND COALESCE(TRIM(V.REFORMULAR), '') = '';
  UPDATE T_VEREINE V SET V.MAHNFORMULAR = 'Standard'
   WHERE V.ID_VE = :ID_VE AND COALESCE(TRIM(V.MAHNFORMULAR), '') = '';
END^
SET TERM ; ^

-- The federation's sets ship with the template.
INSERT INTO T_VB_REFORM (ID_VB, FORMULAR, TYP, FORMFILE, TITEL, KOPFTEXT, ZZTEXT, LSTEXT, FUSSTEXT, ZZTAGE)
  SELECT 1, 'Standard', TYP, FORMFILE, TITEL, KOPFTEXT, ZZTEXT, LSTEXT, FUSSTEXT, ZZTAGE FROM P_STANDARD_REFORM('VB');
