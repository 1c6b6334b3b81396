-- Voucher numbers ("Belegnummern"): a prefix of letters and a counter. Each prefix has one
-- number circle per year in T_BELEGNR; the common circle has the empty prefix.
--
-- One rule for every way a booking gets its number: a number of a year is used when a booking
-- (T_BUCHUNG), a batch row waiting to be booked (T_BUCHSTAPEL) or an asset's own voucher
-- (T_ANLAGEN.BELEG, the year of its booking date) carries it. Drawing never hands out a used
-- number; a number typed by hand is taken only when it is free, and then moves its circle's
-- counter up to it. A counter is the same number with or without leading zeros ("K5", "K0005"),
-- and the prefix is the same in either case of its letters.

-- The voucher as the rule compares it, for the lookup of a number in each of its forms.
CREATE INDEX IX_BUCHUNG_BELEG_TEXT ON T_BUCHUNG COMPUTED BY (UPPER(TRIM(BELEG)));
CREATE INDEX IX_BUCHSTAPEL_BELEG_TEXT ON T_BUCHSTAPEL COMPUTED BY (UPPER(TRIM(BELEG)));
CREATE INDEX IX_ANLAGEN_BELEG_TEXT ON T_ANLAGEN COMPUTED BY (UPPER(TRIM(BELEG)));

SET TERM ^ ;

-- The prefix of a voucher (its leading letters A to Z, in upper case) and its counter without
-- leading zeros; ZAHL is NULL when the rest is no number (such a voucher is compared whole).
CREATE PROCEDURE P_F_BELEG_TEILE (BELEG VARCHAR(20))
RETURNS (TEXT VARCHAR(20), PREFIX VARCHAR(20), ZAHL VARCHAR(20))
AS
DECLARE VARIABLE PL INTEGER;
BEGIN
  TEXT = UPPER(TRIM(COALESCE(BELEG, '')));
  PL = 0;
  WHILE (PL < CHAR_LENGTH(TEXT)
         AND POSITION(SUBSTRING(TEXT FROM PL + 1 FOR 1) IN 'ABCDEFGHIJKLMNOPQRSTUVWXYZ') > 0) DO
    PL = PL + 1;
  PREFIX = SUBSTRING(TEXT FROM 1 FOR PL);
  ZAHL = NULL;
  IF (PL < CHAR_LENGTH(TEXT) AND SUBSTRING(TEXT FROM PL + 1) SIMILAR TO '[0123456789]+') THEN
    ZAHL = TRIM(LEADING '0' FROM SUBSTRING(TEXT FROM PL + 1));
  SUSPEND;
END^

-- Whether a voucher number of a year is used, and the date of its earliest use (NULL for a
-- batch row without date). The batch row ID_STAPEL and the asset ANLNR with its own bookings
-- are left out (0: none): a row keeps its own number, an asset books under its own voucher.
-- A counter is looked up in each form it can be written in (the prefix, then the counter after
-- none, one, two ... leading zeros, up to the length a voucher can have), each form through the
-- indexes on the trimmed upper-case voucher: a draw reads a few index entries, not the year.
CREATE PROCEDURE P_F_BELEG_BENUTZT (BELEG VARCHAR(20), JAHR INTEGER, ID_STAPEL INTEGER, ANLNR INTEGER)
RETURNS (BENUTZT CHAR(1), DATUM DATE)
AS
DECLARE VARIABLE TEXT VARCHAR(20);
DECLARE VARIABLE PREFIX VARCHAR(20);
DECLARE VARIABLE ZAHL VARCHAR(20);
DECLARE VARIABLE FORM VARCHAR(40);
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE AM DATE;
BEGIN
  BENUTZT = 'N';
  DATUM = NULL;
  SELECT TEXT, PREFIX, ZAHL FROM P_F_BELEG_TEILE(:BELEG) INTO :TEXT, :PREFIX, :ZAHL;
  IF (TEXT = '') THEN
    FORM = NULL;
  ELSE IF (ZAHL IS NULL) THEN
    FORM = TEXT;
  ELSE IF (ZAHL = '') THEN
    FORM = PREFIX || '0';
  ELSE
    FORM = PREFIX || ZAHL;
  WHILE (FORM IS NOT NULL AND CHAR_LENGTH(FORM) <= 20) DO
  BEGIN
    SELECT COUNT(*), MIN(X.DATUM) FROM (
        SELECT B.DATUM FROM T_BUCHUNG B
          WHERE UPPER(TRIM(B.BELEG)) = :FORM AND B.JAHR = :JAHR
            AND (COALESCE(:ANLNR, 0) = 0 OR B.ID_HBUCH IS DISTINCT FROM :ANLNR)
        UNION ALL
        SELECT S.DATUM FROM T_BUCHSTAPEL S
          WHERE UPPER(TRIM(S.BELEG)) = :FORM AND S.JAHR = :JAHR AND S.ID_STAPEL IS DISTINCT FROM :ID_STAPEL
        UNION ALL
        SELECT A.DATUM FROM T_ANLAGEN A
          WHERE UPPER(TRIM(A.BELEG)) = :FORM AND COALESCE(EXTRACT(YEAR FROM A.DATUM), A.JAHR) = :JAHR
            AND A.ANLNR IS DISTINCT FROM :ANLNR) X
      INTO :N, :AM;
    IF (N > 0) THEN
    BEGIN
      BENUTZT = 'J';
      IF (AM IS NOT NULL AND (DATUM IS NULL OR AM < DATUM)) THEN
        DATUM = AM;
    END
    IF (ZAHL IS NULL) THEN
      FORM = NULL;
    ELSE
      FORM = PREFIX || '0' || SUBSTRING(FORM FROM CHAR_LENGTH(PREFIX) + 1);
  END
  SUSPEND;
END^

-- The first counter of a circle from AB on that no booking, batch row or asset of the year uses.
CREATE PROCEDURE P_F_BELEGNR_FREI (BELEG VARCHAR(10), JAHR INTEGER, AB INTEGER)
RETURNS (NR INTEGER)
AS
DECLARE VARIABLE PREFIX VARCHAR(10);
BEGIN
  PREFIX = TRIM(COALESCE(BELEG, ''));
  NR = AB;
  WHILE ((SELECT BENUTZT FROM P_F_BELEG_BENUTZT(:PREFIX || :NR, :JAHR, 0, 0)) = 'J') DO
    NR = NR + 1;
  SUSPEND;
END^

-- The highest counter the bookings of a year carry in a circle (0 when none): the prefix
-- followed by digits only. A counter beyond 999999999 is no number of a circle (a circle
-- counts in an INTEGER, and a typed one is refused): a booking a package or the takeover
-- brought with such a voucher neither moves a circle nor keeps it from going back.
CREATE PROCEDURE P_F_BELEGNR_VERGEBEN (BELEG VARCHAR(10), JAHR INTEGER)
RETURNS (NR INTEGER)
AS
BEGIN
  SELECT COALESCE(MAX(CAST(SUBSTRING(B.BELEG FROM CHAR_LENGTH(:BELEG) + 1) AS INTEGER)), 0) FROM T_BUCHUNG B
    WHERE B.JAHR = :JAHR AND B.BELEG STARTING WITH :BELEG
      AND CHAR_LENGTH(B.BELEG) > CHAR_LENGTH(:BELEG)
      AND SUBSTRING(B.BELEG FROM CHAR_LENGTH(:BELEG) + 1) SIMILAR TO '[0-9]+'
      AND CHAR_LENGTH(TRIM(LEADING '0' FROM SUBSTRING(B.BELEG FROM CHAR_LENGTH(:BELEG) + 1))) <= 9
    INTO :NR;
  SUSPEND;
END^

-- A circle's counter never goes below a number a booking of its year already carries (the
-- next draw would hand that number out again).
CREATE TRIGGER TR_BELEGNR_VERGEBEN FOR T_BELEGNR ACTIVE BEFORE INSERT OR UPDATE POSITION 5 AS
DECLARE VARIABLE VERGEBEN INTEGER;
BEGIN
  IF (INSERTING OR NEW.NR < OLD.NR OR NEW.BELEG IS DISTINCT FROM OLD.BELEG OR NEW.JAHR IS DISTINCT FROM OLD.JAHR) THEN
  BEGIN
    SELECT NR FROM P_F_BELEGNR_VERGEBEN(NEW.BELEG, NEW.JAHR) INTO :VERGEBEN;
    IF (COALESCE(NEW.NR, 0) < VERGEBEN) THEN
      EXCEPTION E_NUMMER_VERGEBEN 'Im Nummernkreis "' || NEW.BELEG || '" ' || NEW.JAHR || ' ist die Nummer ' || VERGEBEN
        || ' bereits vergeben; der Zähler kann nicht kleiner sein.';
  END
END^

-- Draws the next free number of a circle in the caller's transaction: the circle's row stays
-- locked until that transaction ends, so two seats never draw the same number, and a number a
-- booking, batch row or asset of the year carries already is passed over.
CREATE PROCEDURE P_F_GETNEXT_BELEGNR (BELEG VARCHAR(10), JAHR INTEGER)
RETURNS (NR INTEGER)
AS
DECLARE VARIABLE PREFIX VARCHAR(10);
DECLARE VARIABLE FREI INTEGER;
BEGIN
  PREFIX = TRIM(COALESCE(BELEG, ''));
  NR = NULL;
  UPDATE T_BELEGNR SET NR = NR + 1 WHERE BELEG = :PREFIX AND JAHR = :JAHR RETURNING NR INTO :NR;
  IF (NR IS NULL) THEN
  BEGIN
    -- A new circle goes on after the numbers the year's bookings carry already.
    SELECT NR + 1 FROM P_F_BELEGNR_VERGEBEN(:PREFIX, :JAHR) INTO :NR;
    INSERT INTO T_BELEGNR (BELEG, JAHR, NR) VALUES (:PREFIX, :JAHR, :NR);
  END
  SELECT NR FROM P_F_BELEGNR_FREI(:PREFIX, :JAHR, :NR) INTO :FREI;
  IF (FREI <> NR) THEN
  BEGIN
    NR = FREI;
    UPDATE T_BELEGNR SET NR = :NR WHERE BELEG = :PREFIX AND JAHR = :JAHR;
  END
  SUSPEND;
END^

-- Takes a voucher number typed by hand for a booking of a year. The circle of its prefix is
-- locked first (until the transaction ends), so no other seat draws or takes the number
-- meanwhile. A number in use already (P_F_BELEG_BENUTZT, with the batch row and asset given
-- left out) is refused: BENUTZT 'J' with the date of that use, and nothing changes. Otherwise
-- the circle's counter moves up to the number, never back; a missing circle is created.
CREATE PROCEDURE P_F_TAKE_BELEGNR (BELEG VARCHAR(20), JAHR INTEGER, ID_STAPEL INTEGER, ANLNR INTEGER)
RETURNS (BENUTZT CHAR(1), DATUM DATE)
AS
DECLARE VARIABLE TEXT VARCHAR(20);
DECLARE VARIABLE PREFIX VARCHAR(20);
DECLARE VARIABLE ZAHL VARCHAR(20);
DECLARE VARIABLE KREIS VARCHAR(10);
DECLARE VARIABLE NR INTEGER;
DECLARE VARIABLE VERGEBEN INTEGER;
BEGIN
  SELECT TEXT, PREFIX, ZAHL FROM P_F_BELEG_TEILE(:BELEG) INTO :TEXT, :PREFIX, :ZAHL;
  KREIS = NULL;
  IF (CHAR_LENGTH(PREFIX) <= 10) THEN
  BEGIN
    SELECT FIRST 1 N.BELEG FROM T_BELEGNR N WHERE UPPER(N.BELEG) = :PREFIX AND N.JAHR = :JAHR ORDER BY N.BELEG
      INTO :KREIS;
    IF (KREIS IS NOT NULL) THEN
      UPDATE T_BELEGNR SET NR = NR WHERE BELEG = :KREIS AND JAHR = :JAHR;
  END
  SELECT BENUTZT, DATUM FROM P_F_BELEG_BENUTZT(:BELEG, :JAHR, :ID_STAPEL, :ANLNR) INTO :BENUTZT, :DATUM;
  -- A counter longer than any circle's counter moves none.
  IF (BENUTZT = 'N' AND ZAHL IS NOT NULL AND ZAHL <> '' AND CHAR_LENGTH(ZAHL) <= 9 AND CHAR_LENGTH(PREFIX) <= 10) THEN
  BEGIN
    NR = CAST(ZAHL AS INTEGER);
    IF (KREIS IS NULL) THEN
    BEGIN
      SELECT NR FROM P_F_BELEGNR_VERGEBEN(:PREFIX, :JAHR) INTO :VERGEBEN;
      INSERT INTO T_BELEGNR (BELEG, JAHR, NR) VALUES (:PREFIX, :JAHR, MAXVALUE(:NR, :VERGEBEN));
    END
    ELSE
      UPDATE T_BELEGNR SET NR = :NR WHERE BELEG = :KREIS AND JAHR = :JAHR AND NR < :NR;
  END
  SUSPEND;
END^

-- Creates the circle of a prefix and year when it is missing; a closed year gets none (nothing
-- can be booked in it).
CREATE PROCEDURE P_F_CHECK_BELEGNR (BELEG VARCHAR(10), JAHR INTEGER)
AS
DECLARE VARIABLE PREFIX VARCHAR(10);
BEGIN
  PREFIX = TRIM(COALESCE(BELEG, ''));
  IF ((SELECT GESPERRT FROM P_F_JAHR_GESPERRT(:JAHR)) = 'N'
      AND NOT EXISTS (SELECT 1 FROM T_BELEGNR N WHERE N.BELEG = :PREFIX AND N.JAHR = :JAHR)) THEN
    INSERT INTO T_BELEGNR (BELEG, JAHR, NR)
      SELECT :PREFIX, :JAHR, V.NR FROM P_F_BELEGNR_VERGEBEN(:PREFIX, :JAHR) V;
END^

SET TERM ; ^
