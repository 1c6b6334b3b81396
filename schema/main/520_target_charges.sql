-- Target charges and price presets, all per business year JAHR:
--   T_KA_VB     the federation's prices per cost type of level V;
--   T_VE_SOLL   club rows: BEZUG V the club's charges towards the federation, BEZUG M the
--               club's price presets for its members;
--   T_MG_SOLL   the members' charges (with the readings a consumption charge billed in
--               T_MG_SOLL_VERBRAUCH).
-- A charge is open while RENR is NULL or empty; invoicing writes the invoice number into RENR
-- and the position into REPOS. Work hours carried into the next year instead of being billed
-- carry the text 'Umbuchung' in RENR. GBETRAG is BMENGE times EBETRAG rounded to cents.

CREATE TABLE T_KA_VB (
  ID_VB          INTEGER NOT NULL,
  JAHR           INTEGER NOT NULL,
  ID_KA          INTEGER NOT NULL,
  BEZUG          VARCHAR(2) DEFAULT 'V',
  TEXT           VARCHAR(200),
  ZUSATZ         VARCHAR(200),
  KONTO          VARCHAR(20),
  ME             VARCHAR(10),
  GRUPPE         VARCHAR(40),
  NKST           INTEGER DEFAULT 2,
  BMENGE         NUMERIC(18,4) DEFAULT 0,
  EBETRAG        NUMERIC(18,4) DEFAULT 0,
  GBETRAG        NUMERIC(18,4) DEFAULT 0,
  DATUM          DATE,
  STATUS         VARCHAR(2) DEFAULT 'A',
  DA             CHAR(1) DEFAULT 'N',
  ANHANG         BLOB SUB_TYPE TEXT,
  TYP            VARCHAR(2),
  BERECHNUNGSART VARCHAR(2),
  CONSTRAINT PK_KA_VB PRIMARY KEY (ID_VB, JAHR, ID_KA)
);

CREATE TABLE T_VE_SOLL (
  ID_SOLL        INTEGER NOT NULL PRIMARY KEY,
  ID_VE          INTEGER,
  JAHR           INTEGER,
  BEZUG          VARCHAR(2),
  ID_KA          INTEGER,
  TEXT           VARCHAR(200),
  ZUSATZ         VARCHAR(200),
  KONTO          VARCHAR(20),
  ME             VARCHAR(10),
  GRUPPE         VARCHAR(40),
  NKST           INTEGER DEFAULT 2,
  BMENGE         NUMERIC(18,4) DEFAULT 0,
  EBETRAG        NUMERIC(18,4) DEFAULT 0,
  GBETRAG        NUMERIC(18,4) DEFAULT 0,
  DATUM          DATE,
  RENR           VARCHAR(30),
  REPOS          INTEGER,
  STATUS         VARCHAR(2) DEFAULT 'A',
  DA             CHAR(1) DEFAULT 'N',
  ANHANG         BLOB SUB_TYPE TEXT,
  TYP            VARCHAR(2),
  BERECHNUNGSART VARCHAR(2),
  -- The land parcel of a lease row (0 or NULL for every other row), and a detail text; a
  -- lease row carries its parcel's key there too.
  ID_FL          INTEGER DEFAULT 0,
  DETAIL         VARCHAR(80)
);

CREATE INDEX IX_VE_SOLL_ID_VE ON T_VE_SOLL (ID_VE, JAHR);

CREATE TABLE T_MG_SOLL (
  ID_SOLL        INTEGER NOT NULL PRIMARY KEY,
  ID_MG          INTEGER,
  JAHR           INTEGER,
  BEZUG          VARCHAR(2) DEFAULT 'M',
  ID_KA          INTEGER,
  TEXT           VARCHAR(200),
  ZUSATZ         VARCHAR(200),
  KONTO          VARCHAR(20),
  ME             VARCHAR(10),
  GRUPPE         VARCHAR(40),
  NKST           INTEGER DEFAULT 2,
  BMENGE         NUMERIC(18,4) DEFAULT 0,
  EBETRAG        NUMERIC(18,4) DEFAULT 0,
  GBETRAG        NUMERIC(18,4) DEFAULT 0,
  DATUM          DATE,
  RENR           VARCHAR(30),
  REPOS          INTEGER,
  STATUS         VARCHAR(2) DEFAULT 'A',
  DA             CHAR(1) DEFAULT 'N',
  ANHANG         BLOB SUB_TYPE TEXT,
  TYP            VARCHAR(2),
  BERECHNUNGSART VARCHAR(2),
  -- The plot of a per-plot row (0 or NULL: none), its garden number and suffix; the meter of
  -- a consumption row, or the code of a work-hour row (Z missing, B paid, G credited).
  ID_PZ          INTEGER,
  GARTEN         INTEGER,
  ATT            VARCHAR(10),
  ZNUMMER        VARCHAR(25),
  -- The plots the charge concerns, and the billing settings the computation used.
  PARZELLEN      VARCHAR(500),
  SIGNATUR       VARCHAR(40)
);

-- Member, year and cost type: the charge computation looks a row up by all three.
CREATE INDEX IX_MG_SOLL_ID_MG ON T_MG_SOLL (ID_MG, JAHR, ID_KA);
-- The advance on consumption looks up the last invoiced consumption of a plot's meter.
CREATE INDEX IX_MG_SOLL_ID_PZ ON T_MG_SOLL (ID_PZ, ZNUMMER);

CREATE TABLE T_MG_SOLL_VERBRAUCH (
  ID_SOLL    INTEGER NOT NULL,
  POS        INTEGER NOT NULL,
  ZNUMMER    VARCHAR(25),
  VERBRAUCH  NUMERIC(18,4),
  CONSTRAINT PK_MG_SOLL_VERBRAUCH PRIMARY KEY (ID_SOLL, POS)
);

SET TERM ^ ;

-- Locks the club's row (T_VEREINE) in the caller's transaction. A procedure that adds a club
-- row of a key only when it finds none takes the lock first: a second seat doing the same at
-- that moment gets a lock conflict instead of adding the row a second time.
CREATE PROCEDURE P_LOCK_VE (ID_VE INTEGER)
AS
DECLARE VARIABLE LOCKED INTEGER;
BEGIN
  FOR SELECT V.ID_VE FROM T_VEREINE V WHERE V.ID_VE = :ID_VE WITH LOCK INTO :LOCKED DO
    LOCKED = NULL;
END^

-- Stores a member's computed charge of a year, cost type, plot and meter. The open row of that
-- key takes the values; without one a new row is added, its account, group, decimals, kind and
-- calculation kind taken from the member's other row of the cost type or else from the club's
-- preset. A key that is invoiced already (RENR set, 'Umbuchung' included) is left as it is and
-- gets no second row, so that recomputing a billed year never bills anything twice.
-- The meter number belongs to the key of the consumption cost types (8000 to 9999) only; for
-- work hours ZNUMMER holds a code that a recomputation may change.
-- The total is the exact product rounded to cents; the passed total is not used.
-- The lookups take MIN(ID_SOLL + 0) over the member's index: no sort and no walk along the
-- whole key index (the charge runs call this once per row).
CREATE PROCEDURE P_SET_MG_SOLL (
  ID_MG      INTEGER,
  JAHR       INTEGER,
  DATUM      DATE,
  ID_KA      INTEGER,
  GARTEN     INTEGER,
  ATT        VARCHAR(10),
  BMENGE     NUMERIC(18,4),
  ME         VARCHAR(10),
  EBETRAG    NUMERIC(18,4),
  GBETRAG    NUMERIC(18,4),
  TEXT       VARCHAR(200),
  ZUSATZ     VARCHAR(200),
  ANHANG     BLOB SUB_TYPE TEXT,
  ID_PZ      INTEGER,
  ZNUMMER    VARCHAR(25),
  DA         CHAR(1),
  PARZELLEN  VARCHAR(500),
  SIGNATUR   VARCHAR(40))
AS
DECLARE VARIABLE ID INTEGER;
DECLARE VARIABLE KEYS INTEGER;
DECLARE VARIABLE SAMPLE INTEGER;
DECLARE VARIABLE METERED SMALLINT;
DECLARE VARIABLE KONTO VARCHAR(20);
DECLARE VARIABLE GRUPPE VARCHAR(40);
DECLARE VARIABLE NKST INTEGER;
DECLARE VARIABLE STATUS VARCHAR(2);
DECLARE VARIABLE TYP VARCHAR(2);
DECLARE VARIABLE BART VARCHAR(2);
BEGIN
  GBETRAG = ROUND(COALESCE(BMENGE, 0) * COALESCE(EBETRAG, 0), 2);
  METERED = IIF(ID_KA BETWEEN 8000 AND 9999, 1, 0);
  -- The first open row of the key, and whether the key has any row (an invoiced one).
  SELECT MIN(IIF(S.RENR IS NULL OR S.RENR = '', S.ID_SOLL, NULL)), COUNT(*) FROM T_MG_SOLL S
   WHERE S.ID_MG = :ID_MG AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA
     AND COALESCE(S.ID_PZ, 0) = COALESCE(:ID_PZ, 0)
     AND (:METERED = 0 OR COALESCE(S.ZNUMMER, '') = COALESCE(:ZNUMMER, ''))
    INTO :ID, :KEYS;
  IF (ID IS NOT NULL) THEN
  BEGIN
    -- No meter stays NULL where it was (as the charge run's own update keeps it): the row's
    -- entry in the plot and meter index is then kept, not rewritten.
    UPDATE T_MG_SOLL S SET
      S.DATUM = :DATUM, S.GARTEN = :GARTEN, S.ATT = :ATT, S.BMENGE = :BMENGE, S.ME = :ME,
      S.EBETRAG = :EBETRAG, S.GBETRAG = :GBETRAG, S.TEXT = :TEXT, S.ZUSATZ = :ZUSATZ, S.ANHANG = :ANHANG,
      S.ID_PZ = :ID_PZ, S.ZNUMMER = COALESCE(NULLIF(:ZNUMMER, ''), IIF(S.ZNUMMER IS NULL, NULL, '')), S.DA = :DA,
      S.PARZELLEN = :PARZELLEN, S.SIGNATUR = :SIGNATUR
    WHERE S.ID_SOLL = :ID;
    EXIT;
  END
  IF (KEYS > 0) THEN
    EXIT;

  SAMPLE = NULL;
  SELECT MIN(S.ID_SOLL + 0) FROM T_MG_SOLL S
   WHERE S.ID_MG = :ID_MG AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA
    INTO :SAMPLE;
  IF (SAMPLE IS NOT NULL) THEN
    SELECT S.KONTO, S.GRUPPE, S.NKST, S.STATUS, S.TYP, S.BERECHNUNGSART FROM T_MG_SOLL S
     WHERE S.ID_SOLL = :SAMPLE
      INTO :KONTO, :GRUPPE, :NKST, :STATUS, :TYP, :BART;
  ELSE
  BEGIN
    SELECT MIN(V.ID_SOLL + 0) FROM T_VE_SOLL V JOIN T_MITGL M ON M.ID_VE = V.ID_VE
     WHERE M.ID_MG = :ID_MG AND V.BEZUG = 'M' AND V.JAHR = :JAHR AND V.ID_KA = :ID_KA
      INTO :SAMPLE;
    IF (SAMPLE IS NOT NULL) THEN
      SELECT V.KONTO, V.GRUPPE, V.NKST, V.STATUS, V.TYP, V.BERECHNUNGSART FROM T_VE_SOLL V
       WHERE V.ID_SOLL = :SAMPLE
        INTO :KONTO, :GRUPPE, :NKST, :STATUS, :TYP, :BART;
  END

  INSERT INTO T_MG_SOLL (ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST,
                         BMENGE, EBETRAG, GBETRAG, DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART,
                         ID_PZ, GARTEN, ATT, ZNUMMER, PARZELLEN, SIGNATUR)
  VALUES (NEXT VALUE FOR G_ID_MG_SOLL, :ID_MG, :JAHR, 'M', :ID_KA, :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE,
          COALESCE(:NKST, 2), :BMENGE, :EBETRAG, :GBETRAG, :DATUM, COALESCE(:STATUS, 'A'), :DA, :ANHANG,
          :TYP, :BART, :ID_PZ, :GARTEN, :ATT, :ZNUMMER, :PARZELLEN, :SIGNATUR);
END^

-- Writes or replaces a club's charge towards the federation (BEZUG V) of a cost type, year and
-- land parcel (0: none). FLAG 'J' (a computation) gives the open row the values; FLAG 'N' (a
-- copy into another year) adds the row only when the club has none of that key yet and never
-- overwrites one. A new row takes account, unit, group, decimals, kind and print flag from the
-- federation's price of the cost type; a lease row keeps its parcel's key in DETAIL as well.
-- An invoiced row is never changed, and no second row is added beside it. The club's row is
-- locked first (P_LOCK_VE).
CREATE PROCEDURE P_SET_VE_SOLL (
  ID_VB    INTEGER,
  ID_VE    INTEGER,
  JAHR     INTEGER,
  DATUM    DATE,
  ID_KA    INTEGER,
  BMENGE   NUMERIC(18,4),
  ME       VARCHAR(10),
  EBETRAG  NUMERIC(18,4),
  GBETRAG  NUMERIC(18,4),
  TEXT     VARCHAR(200),
  ZUSATZ   VARCHAR(200),
  ANHANG   BLOB SUB_TYPE TEXT,
  ID_FL    INTEGER,
  FLAG     CHAR(1))
AS
DECLARE VARIABLE ID INTEGER;
DECLARE VARIABLE KEYS INTEGER;
DECLARE VARIABLE KONTO VARCHAR(20);
DECLARE VARIABLE GRUPPE VARCHAR(40);
DECLARE VARIABLE NKST INTEGER;
DECLARE VARIABLE TYP VARCHAR(2);
DECLARE VARIABLE BART VARCHAR(2);
DECLARE VARIABLE DA CHAR(1);
BEGIN
  GBETRAG = ROUND(COALESCE(BMENGE, 0) * COALESCE(EBETRAG, 0), 2);
  ID_FL = COALESCE(ID_FL, 0);
  EXECUTE PROCEDURE P_LOCK_VE(:ID_VE);
  -- The first open row of the key, and whether the key has any row (an invoiced one), in one
  -- pass over the club's index (no walk along the whole key index for an ORDER BY).
  SELECT MIN(IIF(S.RENR IS NULL OR S.RENR = '', S.ID_SOLL + 0, NULL)), COUNT(*) FROM T_VE_SOLL S
   WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA AND S.BEZUG = 'V'
     AND COALESCE(S.ID_FL, 0) = :ID_FL
    INTO :ID, :KEYS;
  IF (ID IS NOT NULL) THEN
  BEGIN
    IF (FLAG = 'J') THEN
      UPDATE T_VE_SOLL SET
        DATUM = :DATUM, BMENGE = :BMENGE, ME = :ME, EBETRAG = :EBETRAG, GBETRAG = :GBETRAG,
        TEXT = :TEXT, ZUSATZ = :ZUSATZ, ANHANG = :ANHANG
      WHERE ID_SOLL = :ID;
    EXIT;
  END
  IF (KEYS > 0) THEN
    EXIT;

  SELECT P.KONTO, P.GRUPPE, P.NKST, P.TYP, P.BERECHNUNGSART, P.DA FROM T_KA_VB P
   WHERE P.ID_VB = :ID_VB AND P.JAHR = :JAHR AND P.ID_KA = :ID_KA
    INTO :KONTO, :GRUPPE, :NKST, :TYP, :BART, :DA;
  -- Without a federation price of the year the row is still booked where the cost type says.
  KONTO = COALESCE(NULLIF(TRIM(KONTO), ''),
                   (SELECT K.KONTO FROM T_KOST_ART K WHERE K.ID_KA = :ID_KA AND K.BEZUG = 'V'));
  INSERT INTO T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST,
                         BMENGE, EBETRAG, GBETRAG, DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART,
                         ID_FL, DETAIL)
  VALUES (NEXT VALUE FOR G_ID_SOLL_VE, :ID_VE, :JAHR, 'V', :ID_KA, :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE,
          COALESCE(:NKST, 2), :BMENGE, :EBETRAG, :GBETRAG, :DATUM, 'A', COALESCE(:DA, 'N'), :ANHANG,
          :TYP, :BART, :ID_FL, IIF(:ID_FL > 0, CAST(:ID_FL AS VARCHAR(20)), NULL));
END^

-- The quantity, and below the unit price, of a club's open charges towards the federation of a
-- year and cost type, told apart by DETAIL (a lease row's parcel; empty for the other rows).
-- The total follows. Invoiced rows keep their values; a club without such a row is left as it
-- is (its standard rows are made beforehand). The last argument is kept for the callers'
-- argument list and means nothing here.
CREATE PROCEDURE P_SET_VE_SOLL_BMENGE (
  ID_VE   INTEGER,
  JAHR    INTEGER,
  DATUM   DATE,
  ID_KA   INTEGER,
  DETAIL  VARCHAR(80),
  WERT    NUMERIC(18,4),
  KZ      CHAR(1))
AS
BEGIN
  UPDATE T_VE_SOLL S SET
    S.BMENGE = :WERT,
    S.GBETRAG = ROUND(:WERT * COALESCE(S.EBETRAG, 0), 2),
    S.DATUM = COALESCE(:DATUM, S.DATUM)
  WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA AND S.BEZUG = 'V'
    AND COALESCE(S.DETAIL, '') = COALESCE(:DETAIL, '')
    AND (S.RENR IS NULL OR S.RENR = '');
END^

CREATE PROCEDURE P_SET_VE_SOLL_EBETRAG (
  ID_VE   INTEGER,
  JAHR    INTEGER,
  DATUM   DATE,
  ID_KA   INTEGER,
  DETAIL  VARCHAR(80),
  WERT    NUMERIC(18,4),
  KZ      CHAR(1))
AS
BEGIN
  UPDATE T_VE_SOLL S SET
    S.EBETRAG = :WERT,
    S.GBETRAG = ROUND(COALESCE(S.BMENGE, 0) * :WERT, 2),
    S.DATUM = COALESCE(:DATUM, S.DATUM)
  WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA AND S.BEZUG = 'V'
    AND COALESCE(S.DETAIL, '') = COALESCE(:DETAIL, '')
    AND (S.RENR IS NULL OR S.RENR = '');
END^

-- The federation's unit price of a cost type in a year; no row when it has none.
CREATE PROCEDURE P_GET_KOSTENSATZ_V (ID INTEGER, ID_KA INTEGER, JAHR INTEGER)
RETURNS (EPREIS NUMERIC(18,4))
AS
BEGIN
  FOR SELECT EBETRAG FROM T_KA_VB WHERE ID_VB = :ID AND ID_KA = :ID_KA AND JAHR = :JAHR INTO :EPREIS DO
    SUSPEND;
END^

-- The unit price of a cost type that a club presets for its members in a year; no row when it
-- has none.
CREATE PROCEDURE P_GET_KOSTENSATZ_M (ID_VE INTEGER, ID_KA INTEGER, JAHR INTEGER)
RETURNS (EPREIS NUMERIC(18,4))
AS
BEGIN
  FOR SELECT FIRST 1 EBETRAG FROM T_VE_SOLL
       WHERE ID_VE = :ID_VE AND BEZUG = 'M' AND ID_KA = :ID_KA AND JAHR = :JAHR
       ORDER BY ID_SOLL
      INTO :EPREIS DO
    SUSPEND;
END^

SET TERM ; ^
