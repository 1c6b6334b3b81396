-- The clubs' members. Yes/no columns hold 'J' or 'N'.

CREATE TABLE T_MITGL (
  ID_MG             INTEGER NOT NULL,
  ID_VE             INTEGER,
  MNR               INTEGER,
  ANREDE            VARCHAR(30),
  NAME              VARCHAR(60),
  VORNAME           VARCHAR(60),
  STRASSE           VARCHAR(60),
  PLZ               VARCHAR(10),
  ORT               VARCHAR(60),
  LKZ               VARCHAR(5),
  TEL_P             VARCHAR(30),
  TEL_D             VARCHAR(30),
  FAX               VARCHAR(30),
  TEL_FUNK          VARCHAR(30),
  EMAIL             VARCHAR(100),
  BERUF             VARCHAR(60),
  GEBDATUM          DATE,
  STATUS            CHAR(1) DEFAULT 'A',
  ARCHIVSATZ        CHAR(1) DEFAULT 'N',
  ZAHLART           VARCHAR(20),
  ZAHLUNGSMODUS     CHAR(1),
  BEMERKUNG         BLOB SUB_TYPE TEXT,
  SEPA_DATUM        DATE,
  MANDATS_REF       VARCHAR(35),
  KTO_INHABER       VARCHAR(70),
  BANK              VARCHAR(60),
  BLZ               VARCHAR(10),
  KTO               VARCHAR(20),
  BIC               VARCHAR(11),
  -- Without blanks as the member form stores it; the bulk computation stores the print form.
  IBAN              VARCHAR(42),
  HAFTPFLICHTV      CHAR(1) DEFAULT 'N',
  UNFALLV           CHAR(1) DEFAULT 'N',
  RECHTSSCHUTZV     CHAR(1) DEFAULT 'N',
  -- Member groups, each followed by a comma ("GARTEN,WASSER,").
  UGRUPPE           VARCHAR(200),
  AUSTRITT          DATE,
  AUSTRITTSGRUND    VARCHAR(60),
  AUFNANTRAG        DATE,
  EINTRITT          DATE,
  GARTANTRAG        DATE,
  PACHTVERTRAG      DATE,
  GORDNUNGERHALTEN  DATE,
  SATZUNGERHALTEN   DATE,
  SOZIALLAGE        VARCHAR(100),
  HANDWERKE         VARCHAR(100),
  INTERESSENT       VARCHAR(100),
  HOBBY             VARCHAR(100),
  KREISVORSTND      CHAR(1) DEFAULT 'N',
  -- Also the longer spellings of the yes/no check boxes ("Ja", "Wahr", ...).
  BBEFREIT          VARCHAR(10) DEFAULT 'N',
  F1                VARCHAR(100),
  F2                VARCHAR(100),
  F3                VARCHAR(100),
  F4                VARCHAR(100),
  VERHEIRATET       CHAR(1) DEFAULT 'N',
  P_ANREDE          VARCHAR(30),
  P_NAME            VARCHAR(60),
  P_VORNAME         VARCHAR(60),
  P_GEBDATUM        DATE,
  P_HANDY           VARCHAR(30),
  P_EMAIL           VARCHAR(100),
  H_DATUM           DATE,
  P_MITPACHT        CHAR(1) DEFAULT 'N',
  PID_MG            INTEGER,
  ZBNR3             VARCHAR(20),
  ZBEFREIT          CHAR(1) DEFAULT 'N',
  ARBBEFREIT        CHAR(1) DEFAULT 'N',
  ARBBEFR_TEXT      VARCHAR(200),
  -- 'J': MNR was drawn by the program when the member was first saved (not typed in).
  MNR_AUTO          CHAR(1),
  CONSTRAINT PK_MITGL PRIMARY KEY (ID_MG),
  -- A member of a club that another seat deleted meanwhile is refused; renumbering the club
  -- takes its members along.
  CONSTRAINT FK_MITGL_VEREIN FOREIGN KEY (ID_VE) REFERENCES T_VEREINE (ID_VE) ON UPDATE CASCADE
);

-- Drawn member numbers are unique per club, so two seats saving new members at once never
-- get the same one; numbers typed by hand may repeat (the member form warns about them).
CREATE UNIQUE INDEX UX_MITGL_MNR_AUTO ON T_MITGL
  COMPUTED BY (IIF(MNR_AUTO = 'J', COALESCE(ID_VE, 0) || '/' || MNR, NULL));
CREATE INDEX IX_MITGL_ID_VE ON T_MITGL (ID_VE);
CREATE INDEX IX_MITGL_NAME ON T_MITGL (NAME, VORNAME);

SET TERM ^ ;

-- A drawn number changed by hand is a typed one.
CREATE TRIGGER T_MITGL_BU_MNR FOR T_MITGL BEFORE UPDATE
AS
BEGIN
  IF (NEW.MNR IS DISTINCT FROM OLD.MNR AND NEW.MNR_AUTO IS NOT DISTINCT FROM OLD.MNR_AUTO) THEN
    NEW.MNR_AUTO = NULL;
END^

CREATE PROCEDURE P_GET_MNR (ID_MG INTEGER)
RETURNS (MNR VARCHAR(20))
AS
BEGIN
  MNR = NULL;
  SELECT MNR FROM T_MITGL WHERE ID_MG = :ID_MG INTO :MNR;
  SUSPEND;
END^

CREATE PROCEDURE P_GET_ID_VE_OF_MG (ID_MG INTEGER)
RETURNS (ID_VE INTEGER)
AS
BEGIN
  ID_VE = NULL;
  SELECT ID_VE FROM T_MITGL WHERE ID_MG = :ID_MG INTO :ID_VE;
  SUSPEND;
END^

SET TERM ; ^
