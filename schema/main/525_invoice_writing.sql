-- Writing invoices: header, positions from charges, totals, and releasing a charge again.
-- The procedures run inside the caller's transaction; one invoice is written in one transaction
-- (number, header, positions, work-hour marks, totals), so a failure leaves nothing behind.
-- Procedures that create a row return its key or position, -1 when they refuse.

SET TERM ^ ;

-- A draft header of a club to a member with that date and number; the recipient's address,
-- payment kind (first letter, upper case) and payment mode come from the member, the sender is
-- the member's club. -1 without a number or an unknown member. A number the sender has given
-- already fails on UQ_VE_REKOPF_RENR; the writer then takes the next one.
CREATE PROCEDURE P_WRITE_NEW_RE_VE (ID_MG INTEGER, DATUM DATE, RENR VARCHAR(30))
RETURNS (IDR INTEGER)
AS
DECLARE VARIABLE ID_VE INTEGER;
DECLARE VARIABLE ANREDE VARCHAR(30);
DECLARE VARIABLE NAME VARCHAR(100);
DECLARE VARIABLE VORNAME VARCHAR(60);
DECLARE VARIABLE STRASSE VARCHAR(60);
DECLARE VARIABLE PLZ VARCHAR(10);
DECLARE VARIABLE ORT VARCHAR(60);
DECLARE VARIABLE ZA CHAR(1);
DECLARE VARIABLE ZM CHAR(1);
BEGIN
  IDR = -1;
  IF (COALESCE(TRIM(RENR), '') = '') THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  SELECT M.ID_VE, M.ANREDE, M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT,
         UPPER(LEFT(TRIM(M.ZAHLART), 1)), NULLIF(TRIM(M.ZAHLUNGSMODUS), '')
    FROM T_MITGL M WHERE M.ID_MG = :ID_MG
    INTO :ID_VE, :ANREDE, :NAME, :VORNAME, :STRASSE, :PLZ, :ORT, :ZA, :ZM;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  IDR = NEXT VALUE FOR G_ID_RE_VE;
  INSERT INTO T_VE_REKOPF (ID_RE, RENR, ID_MG, ID_ABS, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT,
                           DATUM, STATUS, SUMME, OSUMME, ZA, ZM, SEL)
  VALUES (:IDR, :RENR, :ID_MG, :ID_VE, :ANREDE, :NAME, :VORNAME, :STRASSE, :PLZ, :ORT,
          :DATUM, 'E', 0, 0, NULLIF(:ZA, ''), :ZM, 'N');
  SUSPEND;
END^

-- A draft header of the federation to a club. The address is the club's invoice recipient
-- when one is named, else the club's own; the sender is the federation (1).
CREATE PROCEDURE P_WRITE_NEW_RE_VB (ID_VE INTEGER, DATUM DATE, RENR VARCHAR(30))
RETURNS (IDR INTEGER)
AS
DECLARE VARIABLE ANREDE VARCHAR(30);
DECLARE VARIABLE NAME VARCHAR(100);
DECLARE VARIABLE VORNAME VARCHAR(60);
DECLARE VARIABLE STRASSE VARCHAR(60);
DECLARE VARIABLE PLZ VARCHAR(10);
DECLARE VARIABLE ORT VARCHAR(60);
DECLARE VARIABLE ZA CHAR(1);
DECLARE VARIABLE ZM CHAR(1);
BEGIN
  IDR = -1;
  IF (COALESCE(TRIM(RENR), '') = '') THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  SELECT IIF(COALESCE(TRIM(V.RNAME), '') <> '', V.RANREDE, NULL),
         IIF(COALESCE(TRIM(V.RNAME), '') <> '', V.RNAME, COALESCE(NULLIF(TRIM(V.NAME), ''), V.VEREIN)),
         IIF(COALESCE(TRIM(V.RNAME), '') <> '', V.RVORNAME, NULL),
         IIF(COALESCE(TRIM(V.RNAME), '') <> '', V.RSTRASSE, V.STRASSE),
         IIF(COALESCE(TRIM(V.RNAME), '') <> '', V.RPLZ, V.PLZ),
         IIF(COALESCE(TRIM(V.RNAME), '') <> '', V.RORT, V.ORT),
         UPPER(LEFT(TRIM(V.ZAHLART), 1)), NULLIF(TRIM(V.ZAHLUNGSMODUS), '')
    FROM T_VEREINE V WHERE V.ID_VE = :ID_VE
    INTO :ANREDE, :NAME, :VORNAME, :STRASSE, :PLZ, :ORT, :ZA, :ZM;
  IF (ROW_COUNT = 0) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  IDR = NEXT VALUE FOR G_ID_RE_VB;
  INSERT INTO T_VB_REKOPF (ID_RE, RENR, ID_VE, ID_ABS, ANREDE, NAME, VORNAME, STRASSE, PLZ, ORT,
                           DATUM, STATUS, SUMME, OSUMME, ZA, ZM, SEL)
  VALUES (:IDR, :RENR, :ID_VE, 1, :ANREDE, :NAME, :VORNAME, :STRASSE, :PLZ, :ORT,
          :DATUM, 'E', 0, 0, NULLIF(:ZA, ''), :ZM, 'N');
  SUSPEND;
END^

-- A member's charge becomes the next position of the invoice, and the charge carries the
-- invoice number and position. Refused (-1): an unknown invoice or charge, a charge of another
-- member, a charge whose RENR holds anything but this invoice's number (so 'Umbuchung' too),
-- and a charge that is a position of this invoice already. The charge is claimed first: a seat
-- that took it meanwhile makes the claim fail, and nothing is written.
-- The position's total is quantity times unit price rounded to cents.
CREATE PROCEDURE P_WRITE_REPOS_MG (ID_RE INTEGER, ID_SOLL INTEGER)
RETURNS (RPOS INTEGER)
AS
DECLARE VARIABLE NR VARCHAR(30);
DECLARE VARIABLE MG INTEGER;
DECLARE VARIABLE S_MG INTEGER;
DECLARE VARIABLE S_RENR VARCHAR(30);
DECLARE VARIABLE P INTEGER;
BEGIN
  RPOS = -1;
  SELECT K.RENR, K.ID_MG FROM T_VE_REKOPF K WHERE K.ID_RE = :ID_RE INTO :NR, :MG;
  IF (ROW_COUNT = 0 OR COALESCE(NR, '') = '') THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  SELECT S.ID_MG, S.RENR FROM T_MG_SOLL S WHERE S.ID_SOLL = :ID_SOLL INTO :S_MG, :S_RENR;
  IF (ROW_COUNT = 0 OR S_MG IS DISTINCT FROM MG
      OR (COALESCE(S_RENR, '') <> '' AND S_RENR <> NR)
      OR EXISTS (SELECT 1 FROM T_VE_REPOS R WHERE R.ID_RE = :ID_RE AND R.ID_SOLL = :ID_SOLL)) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  SELECT COALESCE(MAX(R.POS), 0) + 1 FROM T_VE_REPOS R WHERE R.ID_RE = :ID_RE INTO :P;
  UPDATE T_MG_SOLL S SET S.RENR = :NR, S.REPOS = :P
   WHERE S.ID_SOLL = :ID_SOLL AND (S.RENR IS NULL OR S.RENR = '' OR S.RENR = :NR);
  IF (ROW_COUNT = 0) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  INSERT INTO T_VE_REPOS (ID_RE, POS, ID_SOLL, TEXT, ZUSATZ, ANHANG, DA, KONTO, ME, NKST,
                          BMENGE, EBETRAG, GBETRAG, BEZAHLT)
  SELECT :ID_RE, :P, S.ID_SOLL, S.TEXT, S.ZUSATZ, S.ANHANG, COALESCE(S.DA, 'N'), S.KONTO, S.ME,
         COALESCE(S.NKST, 2), COALESCE(S.BMENGE, 0), COALESCE(S.EBETRAG, 0),
         ROUND(COALESCE(S.BMENGE, 0) * COALESCE(S.EBETRAG, 0), 2), 0
    FROM T_MG_SOLL S WHERE S.ID_SOLL = :ID_SOLL;
  RPOS = P;
  SUSPEND;
END^

-- The same for a club's charge towards the federation (T_VE_SOLL, BEZUG V) on a federation
-- invoice.
CREATE PROCEDURE P_WRITE_REPOS_VE (ID_RE INTEGER, ID_SOLL INTEGER)
RETURNS (RPOS INTEGER)
AS
DECLARE VARIABLE NR VARCHAR(30);
DECLARE VARIABLE VE INTEGER;
DECLARE VARIABLE S_VE INTEGER;
DECLARE VARIABLE S_RENR VARCHAR(30);
DECLARE VARIABLE S_BEZUG VARCHAR(2);
DECLARE VARIABLE P INTEGER;
BEGIN
  RPOS = -1;
  SELECT K.RENR, K.ID_VE FROM T_VB_REKOPF K WHERE K.ID_RE = :ID_RE INTO :NR, :VE;
  IF (ROW_COUNT = 0 OR COALESCE(NR, '') = '') THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  SELECT S.ID_VE, S.RENR, S.BEZUG FROM T_VE_SOLL S WHERE S.ID_SOLL = :ID_SOLL INTO :S_VE, :S_RENR, :S_BEZUG;
  IF (ROW_COUNT = 0 OR S_VE IS DISTINCT FROM VE OR S_BEZUG IS DISTINCT FROM 'V'
      OR (COALESCE(S_RENR, '') <> '' AND S_RENR <> NR)
      OR EXISTS (SELECT 1 FROM T_VB_REPOS R WHERE R.ID_RE = :ID_RE AND R.ID_SOLL = :ID_SOLL)) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  SELECT COALESCE(MAX(R.POS), 0) + 1 FROM T_VB_REPOS R WHERE R.ID_RE = :ID_RE INTO :P;
  UPDATE T_VE_SOLL S SET S.RENR = :NR, S.REPOS = :P
   WHERE S.ID_SOLL = :ID_SOLL AND (S.RENR IS NULL OR S.RENR = '' OR S.RENR = :NR);
  IF (ROW_COUNT = 0) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END
  INSERT INTO T_VB_REPOS (ID_RE, POS, ID_SOLL, TEXT, ZUSATZ, ANHANG, DA, KONTO, ME, NKST,
                          BMENGE, EBETRAG, GBETRAG, BEZAHLT)
  SELECT :ID_RE, :P, S.ID_SOLL, S.TEXT, S.ZUSATZ, S.ANHANG, COALESCE(S.DA, 'N'), S.KONTO, S.ME,
         COALESCE(S.NKST, 2), COALESCE(S.BMENGE, 0), COALESCE(S.EBETRAG, 0),
         ROUND(COALESCE(S.BMENGE, 0) * COALESCE(S.EBETRAG, 0), 2), 0
    FROM T_VE_SOLL S WHERE S.ID_SOLL = :ID_SOLL;
  RPOS = P;
  SUSPEND;
END^

-- Header totals of a member invoice: SUMME is the sum of the positions' totals, OSUMME that sum
-- less what was paid on the positions, plus the reminder fees less what was paid on them. A
-- state other than S, E and Z becomes B when the open amount is 0.10 or less either way, else O.
-- The program computes the same rule for its forms (billing/InvoiceTotals).
CREATE PROCEDURE P_CALC_RESUMME_VE (ID_RE INTEGER)
AS
DECLARE VARIABLE S NUMERIC(18,4);
DECLARE VARIABLE B NUMERIC(18,4);
DECLARE VARIABLE O NUMERIC(18,4);
DECLARE VARIABLE ST CHAR(1);
BEGIN
  SELECT COALESCE(SUM(R.GBETRAG), 0), COALESCE(SUM(R.BEZAHLT), 0) FROM T_VE_REPOS R
   WHERE R.ID_RE = :ID_RE INTO :S, :B;
  SELECT :S - :B + COALESCE(K.MAHN1GEB, 0) + COALESCE(K.MAHN2GEB, 0)
                 - COALESCE(K.MAHN1BEZ, 0) - COALESCE(K.MAHN2BEZ, 0),
         K.STATUS
    FROM T_VE_REKOPF K WHERE K.ID_RE = :ID_RE INTO :O, :ST;
  IF (ROW_COUNT = 0) THEN
    EXIT;
  IF (COALESCE(ST, '') NOT IN ('S', 'E', 'Z')) THEN
    ST = IIF(ABS(O) <= 0.1, 'B', 'O');
  UPDATE T_VE_REKOPF K SET K.SUMME = :S, K.OSUMME = :O, K.STATUS = :ST WHERE K.ID_RE = :ID_RE;
END^

-- The same for a federation invoice, where only S and E are kept: a reset invoice (Z) is set to
-- B or O like an open one.
CREATE PROCEDURE P_CALC_RESUMME_VB (ID_RE INTEGER)
AS
DECLARE VARIABLE S NUMERIC(18,4);
DECLARE VARIABLE B NUMERIC(18,4);
DECLARE VARIABLE O NUMERIC(18,4);
DECLARE VARIABLE ST CHAR(1);
BEGIN
  SELECT COALESCE(SUM(R.GBETRAG), 0), COALESCE(SUM(R.BEZAHLT), 0) FROM T_VB_REPOS R
   WHERE R.ID_RE = :ID_RE INTO :S, :B;
  SELECT :S - :B + COALESCE(K.MAHN1GEB, 0) + COALESCE(K.MAHN2GEB, 0)
                 - COALESCE(K.MAHN1BEZ, 0) - COALESCE(K.MAHN2BEZ, 0),
         K.STATUS
    FROM T_VB_REKOPF K WHERE K.ID_RE = :ID_RE INTO :O, :ST;
  IF (ROW_COUNT = 0) THEN
    EXIT;
  IF (COALESCE(ST, '') NOT IN ('S', 'E')) THEN
    ST = IIF(ABS(O) <= 0.1, 'B', 'O');
  UPDATE T_VB_REKOPF K SET K.SUMME = :S, K.OSUMME = :O, K.STATUS = :ST WHERE K.ID_RE = :ID_RE;
END^

-- Makes a member's charge open again (RENR and REPOS emptied), but only while it carries the
-- number of the invoice being reset: with ID_RE, that invoice (the charge must be the invoice
-- member's); without it, a reset invoice (state Z) of the member holding the charge as a
-- position. A charge billed meanwhile on another invoice keeps its number.
CREATE PROCEDURE P_RESET_RE_1KA_FROM_MGSOLL (ID_SOLL INTEGER, ID_RE INTEGER DEFAULT NULL)
AS
BEGIN
  IF (ID_RE IS NOT NULL) THEN
    UPDATE T_MG_SOLL S SET S.RENR = NULL, S.REPOS = NULL
     WHERE S.ID_SOLL = :ID_SOLL
       AND EXISTS (SELECT 1 FROM T_VE_REKOPF K
                    WHERE K.ID_RE = :ID_RE AND K.RENR = S.RENR AND K.ID_MG = S.ID_MG);
  ELSE
    UPDATE T_MG_SOLL S SET S.RENR = NULL, S.REPOS = NULL
     WHERE S.ID_SOLL = :ID_SOLL
       AND EXISTS (SELECT 1 FROM T_VE_REPOS R JOIN T_VE_REKOPF K ON K.ID_RE = R.ID_RE
                    WHERE R.ID_SOLL = S.ID_SOLL AND K.RENR = S.RENR AND K.ID_MG = S.ID_MG
                      AND K.STATUS = 'Z');
END^

-- The same for a club's charge on a federation invoice.
CREATE PROCEDURE P_RESET_RE_1KA_FROM_VESOLL (ID_SOLL INTEGER, ID_RE INTEGER DEFAULT NULL)
AS
BEGIN
  IF (ID_RE IS NOT NULL) THEN
    UPDATE T_VE_SOLL S SET S.RENR = NULL, S.REPOS = NULL
     WHERE S.ID_SOLL = :ID_SOLL
       AND EXISTS (SELECT 1 FROM T_VB_REKOPF K
                    WHERE K.ID_RE = :ID_RE AND K.RENR = S.RENR AND K.ID_VE = S.ID_VE);
  ELSE
    UPDATE T_VE_SOLL S SET S.RENR = NULL, S.REPOS = NULL
     WHERE S.ID_SOLL = :ID_SOLL
       AND EXISTS (SELECT 1 FROM T_VB_REPOS R JOIN T_VB_REKOPF K ON K.ID_RE = R.ID_RE
                    WHERE R.ID_SOLL = S.ID_SOLL AND K.RENR = S.RENR AND K.ID_VE = S.ID_VE
                      AND K.STATUS = 'Z');
END^

-- Open items a club's members carry into a year: the member invoices the club sent in the year
-- before, printed and not paid (state O) with an open amount. Taking only the year before keeps
-- an amount from being carried twice: an older open amount was carried into that year's
-- invoices already.
CREATE PROCEDURE P_GET_TAB_OPOS_VE (ID_VE INTEGER, JAHR INTEGER)
RETURNS (ID_RE INTEGER, RENR VARCHAR(30), ID_MG INTEGER, NAME VARCHAR(100), VORNAME VARCHAR(60),
         DATUM DATE, SUMME NUMERIC(18,4), OSUMME NUMERIC(18,4))
AS
BEGIN
  FOR SELECT K.ID_RE, K.RENR, K.ID_MG, K.NAME, K.VORNAME, K.DATUM, K.SUMME, K.OSUMME
        FROM T_VE_REKOPF K
       WHERE K.ID_ABS = :ID_VE AND K.STATUS = 'O' AND K.OSUMME <> 0
         AND EXTRACT(YEAR FROM K.DATUM) = :JAHR - 1
       ORDER BY K.ID_MG, K.RENR
      INTO :ID_RE, :RENR, :ID_MG, :NAME, :VORNAME, :DATUM, :SUMME, :OSUMME
  DO
    SUSPEND;
END^

-- The same for the federation's invoices to its clubs.
CREATE PROCEDURE P_GET_TAB_OPOS_VB (JAHR INTEGER)
RETURNS (ID_RE INTEGER, RENR VARCHAR(30), ID_VE INTEGER, NAME VARCHAR(100), VORNAME VARCHAR(60),
         DATUM DATE, SUMME NUMERIC(18,4), OSUMME NUMERIC(18,4))
AS
BEGIN
  FOR SELECT K.ID_RE, K.RENR, K.ID_VE, K.NAME, K.VORNAME, K.DATUM, K.SUMME, K.OSUMME
        FROM T_VB_REKOPF K
       WHERE K.STATUS = 'O' AND K.OSUMME <> 0
         AND EXTRACT(YEAR FROM K.DATUM) = :JAHR - 1
       ORDER BY K.ID_VE, K.RENR
      INTO :ID_RE, :RENR, :ID_VE, :NAME, :VORNAME, :DATUM, :SUMME, :OSUMME
  DO
    SUSPEND;
END^

-- Every member invoice header with the member's club and member number: the club is the
-- invoice's sender (the member's club for headers without one).
CREATE PROCEDURE P_GET_TAB_VE_RECHNUNG
RETURNS (
  ID_RE INTEGER, RENR VARCHAR(30), ID_MG INTEGER, ID_ABS INTEGER, ANREDE VARCHAR(30),
  NAME VARCHAR(100), VORNAME VARCHAR(60), STRASSE VARCHAR(60), PLZ VARCHAR(10), ORT VARCHAR(60),
  DATUM DATE, DRUCKDATUM DATE, ZAHLZIEL DATE, ZAHLTAG DATE, ABR_JAHR VARCHAR(10), STATUS CHAR(1),
  SUMME NUMERIC(18,4), OSUMME NUMERIC(18,4), MAHN1GEB NUMERIC(18,4), MAHN2GEB NUMERIC(18,4),
  MAHN1BEZ NUMERIC(18,4), MAHN2BEZ NUMERIC(18,4), MDAT1 DATE, MDAT2 DATE, KONTO_M1 VARCHAR(20),
  KONTO_M2 VARCHAR(20), ZA CHAR(1), ZM CHAR(1), LS_DATUM DATE, LS_STATUS VARCHAR(10), SEL CHAR(1),
  ID_VE INTEGER, MNR INTEGER)
AS
BEGIN
  FOR SELECT K.ID_RE, K.RENR, K.ID_MG, K.ID_ABS, K.ANREDE, K.NAME, K.VORNAME, K.STRASSE, K.PLZ,
             K.ORT, K.DATUM, K.DRUCKDATUM, K.ZAHLZIEL, K.ZAHLTAG, K.ABR_JAHR, K.STATUS, K.SUMME,
             K.OSUMME, K.MAHN1GEB, K.MAHN2GEB, K.MAHN1BEZ, K.MAHN2BEZ, K.MDAT1, K.MDAT2,
             K.KONTO_M1, K.KONTO_M2, K.ZA, K.ZM, K.LS_DATUM, K.LS_STATUS, K.SEL,
             COALESCE(K.ID_ABS, M.ID_VE), M.MNR
        FROM T_VE_REKOPF K LEFT JOIN T_MITGL M ON M.ID_MG = K.ID_MG
      INTO :ID_RE, :RENR, :ID_MG, :ID_ABS, :ANREDE, :NAME, :VORNAME, :STRASSE, :PLZ,
           :ORT, :DATUM, :DRUCKDATUM, :ZAHLZIEL, :ZAHLTAG, :ABR_JAHR, :STATUS, :SUMME,
           :OSUMME, :MAHN1GEB, :MAHN2GEB, :MAHN1BEZ, :MAHN2BEZ, :MDAT1, :MDAT2,
           :KONTO_M1, :KONTO_M2, :ZA, :ZM, :LS_DATUM, :LS_STATUS, :SEL, :ID_VE, :MNR
  DO
    SUSPEND;
END^

SET TERM ; ^
