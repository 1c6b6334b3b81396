-- Copies of cost types and price presets into the charge tables: the club's presets from the
-- cost types, one preset or all standard presets to members, a federation price to the clubs,
-- the year copies of single presets, and the removal of open member charges.
--
-- Common rules:
--   * A charge that is invoiced (RENR set, 'Umbuchung' included) is never changed or deleted,
--     and no second charge of its key is added beside it: nothing is ever billed twice.
--   * Every total written is the quantity times the unit price rounded to cents; a total
--     passed in is not used.
--   * Only rows of no land parcel (ID_FL 0) and of no plot (ID_PZ 0) are written here; the
--     per-parcel and per-plot rows belong to the charge computations.
--   * A member group matches an item of the comma-separated UGRUPPE list as a whole (blanks
--     around the commas, case and a trailing comma of the group do not matter); an empty
--     group matches nothing.

SET TERM ^ ;

-- 1 when the comma-separated list LISTE holds the item GRUPPE, else 0.
CREATE PROCEDURE P_LIST_HAS_ITEM (LISTE VARCHAR(200), GRUPPE VARCHAR(200))
RETURNS (RESULT SMALLINT)
AS
DECLARE VARIABLE L VARCHAR(210);
DECLARE VARIABLE G VARCHAR(210);
BEGIN
  RESULT = 0;
  G = TRIM(TRAILING ',' FROM UPPER(TRIM(COALESCE(GRUPPE, ''))));
  G = TRIM(G);
  IF (G = '') THEN
    EXIT;
  L = ',' || UPPER(COALESCE(LISTE, '')) || ',';
  WHILE (POSITION(', ' IN L) > 0) DO
    L = REPLACE(L, ', ', ',');
  WHILE (POSITION(' ,' IN L) > 0) DO
    L = REPLACE(L, ' ,', ',');
  IF (POSITION(',' || G || ',' IN L) > 0) THEN
    RESULT = 1;
END^

-- One member gets the club's preset of a cost type and year (T_VE_SOLL, BEZUG 'M'). Without an
-- open charge of that cost type the member gets one with the preset's values; with one
-- (REFRESH 1) the member's charge of no plot takes the preset's unit price, account, group,
-- decimals, kind and calculation kind, its total following. A club without that preset, and a
-- member invoiced for the cost type in that year already, are left as they are. The member's
-- row is locked before the charges are looked at, as the charge computation locks it: a second
-- seat giving the member the preset at the same moment gets a lock conflict, not a second charge.
CREATE PROCEDURE P_VEKA_TO_MG (ID_VE INTEGER, ID_MG INTEGER, JAHR INTEGER, ID_KA INTEGER, REFRESH SMALLINT)
AS
DECLARE VARIABLE TEXT VARCHAR(200);
DECLARE VARIABLE ZUSATZ VARCHAR(200);
DECLARE VARIABLE KONTO VARCHAR(20);
DECLARE VARIABLE ME VARCHAR(10);
DECLARE VARIABLE GRUPPE VARCHAR(40);
DECLARE VARIABLE NKST INTEGER;
DECLARE VARIABLE BMENGE NUMERIC(18,4);
DECLARE VARIABLE EBETRAG NUMERIC(18,4);
DECLARE VARIABLE DA CHAR(1);
DECLARE VARIABLE ANHANG BLOB SUB_TYPE TEXT;
DECLARE VARIABLE TYP VARCHAR(2);
DECLARE VARIABLE BART VARCHAR(2);
DECLARE VARIABLE FOUND SMALLINT = 0;
DECLARE VARIABLE LOCKED INTEGER;
BEGIN
  FOR SELECT FIRST 1 V.TEXT, V.ZUSATZ, V.KONTO, V.ME, V.GRUPPE, V.NKST, V.BMENGE, V.EBETRAG, V.DA, V.ANHANG,
                     V.TYP, V.BERECHNUNGSART
        FROM T_VE_SOLL V
       WHERE V.ID_VE = :ID_VE AND V.JAHR = :JAHR AND V.BEZUG = 'M' AND V.ID_KA = :ID_KA
       ORDER BY V.ID_SOLL
        INTO :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE, :NKST, :BMENGE, :EBETRAG, :DA, :ANHANG, :TYP, :BART DO
    FOUND = 1;
  IF (FOUND = 0) THEN
    EXIT;
  BMENGE = COALESCE(BMENGE, 0);
  EBETRAG = COALESCE(EBETRAG, 0);
  FOR SELECT M.ID_MG FROM T_MITGL M WHERE M.ID_MG = :ID_MG WITH LOCK INTO :LOCKED DO
    LOCKED = NULL;

  IF (EXISTS (SELECT 1 FROM T_MG_SOLL S
               WHERE S.ID_MG = :ID_MG AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA
                 AND (S.RENR IS NULL OR S.RENR = ''))) THEN
  BEGIN
    IF (REFRESH = 1) THEN
      UPDATE T_MG_SOLL S SET
        S.EBETRAG = :EBETRAG,
        S.GBETRAG = ROUND(COALESCE(S.BMENGE, 0) * :EBETRAG, 2),
        S.KONTO = COALESCE(:KONTO, S.KONTO),
        S.GRUPPE = COALESCE(:GRUPPE, S.GRUPPE),
        S.NKST = COALESCE(:NKST, S.NKST),
        S.TYP = COALESCE(:TYP, S.TYP),
        S.BERECHNUNGSART = :BART
      WHERE S.ID_MG = :ID_MG AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA
        AND (S.RENR IS NULL OR S.RENR = '') AND COALESCE(S.ID_PZ, 0) = 0;
    EXIT;
  END
  IF (EXISTS (SELECT 1 FROM T_MG_SOLL S WHERE S.ID_MG = :ID_MG AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA)) THEN
    EXIT;

  INSERT INTO T_MG_SOLL (ID_SOLL, ID_MG, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST,
                         BMENGE, EBETRAG, GBETRAG, DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART, ID_PZ)
  VALUES (NEXT VALUE FOR G_ID_MG_SOLL, :ID_MG, :JAHR, 'M', :ID_KA, :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE,
          COALESCE(:NKST, 2), :BMENGE, :EBETRAG, ROUND(:BMENGE * :EBETRAG, 2), CURRENT_DATE, 'A',
          COALESCE(:DA, 'N'), :ANHANG, :TYP, :BART, 0);
END^

-- The members of a club whose status matches STATUS ('%' all; archived members left out) get
-- the club's preset of the cost type (P_VEKA_TO_MG, open charges refreshed). The reminder fees
-- (6200, 6210) are the club's fee settings, charged by a reminder only: no member gets them as
-- a yearly charge (see P_SET_ALL_VEKA_TO_MG); the same holds for the two procedures below.
CREATE PROCEDURE P_SET_1VEKA_TO_MG (ID_VE INTEGER, JAHR INTEGER, ID_KA INTEGER, STATUS VARCHAR(10))
AS
DECLARE VARIABLE ID_MG INTEGER;
BEGIN
  IF (ID_KA IN (6200, 6210)) THEN
    EXIT;
  FOR SELECT M.ID_MG FROM T_MITGL M
       WHERE M.ID_VE = :ID_VE AND COALESCE(M.ARCHIVSATZ, 'N') <> 'J'
         AND COALESCE(M.STATUS, '') LIKE :STATUS
       ORDER BY M.ID_MG
        INTO :ID_MG DO
    EXECUTE PROCEDURE P_VEKA_TO_MG(:ID_VE, :ID_MG, :JAHR, :ID_KA, 1);
END^

-- The same for the members of a member group (UGRUPPE).
CREATE PROCEDURE P_SET_1VEKA_TO_MG_UG (ID_VE INTEGER, JAHR INTEGER, ID_KA INTEGER, UGRUPPE VARCHAR(200))
AS
DECLARE VARIABLE ID_MG INTEGER;
DECLARE VARIABLE LISTE VARCHAR(200);
DECLARE VARIABLE HAS SMALLINT;
BEGIN
  IF (ID_KA IN (6200, 6210)) THEN
    EXIT;
  FOR SELECT M.ID_MG, M.UGRUPPE FROM T_MITGL M
       WHERE M.ID_VE = :ID_VE AND COALESCE(M.ARCHIVSATZ, 'N') <> 'J'
       ORDER BY M.ID_MG
        INTO :ID_MG, :LISTE DO
  BEGIN
    EXECUTE PROCEDURE P_LIST_HAS_ITEM(:LISTE, :UGRUPPE) RETURNING_VALUES :HAS;
    IF (HAS = 1) THEN
      EXECUTE PROCEDURE P_VEKA_TO_MG(:ID_VE, :ID_MG, :JAHR, :ID_KA, 1);
  END
END^

-- One member of the club gets the club's preset of the cost type (the member form, once per
-- id of a cost-type group).
CREATE PROCEDURE P_SET_1VEKA_TO_1MG (ID_VE INTEGER, ID_MG INTEGER, JAHR INTEGER, ID_KA INTEGER)
AS
BEGIN
  IF (ID_KA IN (6200, 6210)) THEN
    EXIT;
  IF (EXISTS (SELECT 1 FROM T_MITGL M WHERE M.ID_MG = :ID_MG AND M.ID_VE = :ID_VE)) THEN
    EXECUTE PROCEDURE P_VEKA_TO_MG(:ID_VE, :ID_MG, :JAHR, :ID_KA, 1);
END^

-- A member of the club gets a charge of every active preset of the club and year that the
-- member has none of yet; charges the member has keep their values. The reminder fees (6200,
-- 6210) are the club's fee settings, charged by a reminder only: as yearly charges they would
-- be billed to every member and stop the charge computation, which refuses them.
CREATE PROCEDURE P_SET_ALL_VEKA_TO_MG (ID_VE INTEGER, JAHR INTEGER, ID_MG INTEGER)
AS
DECLARE VARIABLE ID_KA INTEGER;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM T_MITGL M WHERE M.ID_MG = :ID_MG AND M.ID_VE = :ID_VE)) THEN
    EXIT;
  FOR SELECT DISTINCT V.ID_KA FROM T_VE_SOLL V
       WHERE V.ID_VE = :ID_VE AND V.JAHR = :JAHR AND V.BEZUG = 'M' AND V.STATUS = 'A'
         AND V.ID_KA NOT IN (6200, 6210)
        INTO :ID_KA DO
    EXECUTE PROCEDURE P_VEKA_TO_MG(:ID_VE, :ID_MG, :JAHR, :ID_KA, 0);
END^

-- The same for a member by key alone (the member list): the presets of the member's club.
CREATE PROCEDURE P_SET_MITGL_STANDARDSOLL (ID_MG INTEGER, JAHR INTEGER)
AS
DECLARE VARIABLE ID_VE INTEGER;
BEGIN
  ID_VE = NULL;
  SELECT M.ID_VE FROM T_MITGL M WHERE M.ID_MG = :ID_MG INTO :ID_VE;
  IF (ID_VE IS NOT NULL) THEN
    EXECUTE PROCEDURE P_SET_ALL_VEKA_TO_MG(:ID_VE, :JAHR, :ID_MG);
END^

-- Deletes the open charges of a cost type and year of the club's members whose status matches
-- STATUS ('%' all), with the readings they billed. Invoiced charges stay.
CREATE PROCEDURE P_DEL_1VEKA_FROM_MG (ID_VE INTEGER, JAHR INTEGER, ID_KA INTEGER, STATUS VARCHAR(10))
AS
DECLARE VARIABLE ID_MG INTEGER;
BEGIN
  FOR SELECT M.ID_MG FROM T_MITGL M
       WHERE M.ID_VE = :ID_VE AND COALESCE(M.STATUS, '') LIKE :STATUS
        INTO :ID_MG DO
  BEGIN
    DELETE FROM T_MG_SOLL_VERBRAUCH C
     WHERE C.ID_SOLL IN (SELECT S.ID_SOLL FROM T_MG_SOLL S
                          WHERE S.ID_MG = :ID_MG AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA
                            AND (S.RENR IS NULL OR S.RENR = ''));
    DELETE FROM T_MG_SOLL S
     WHERE S.ID_MG = :ID_MG AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA AND (S.RENR IS NULL OR S.RENR = '');
  END
END^

-- The same for the members of a member group.
CREATE PROCEDURE P_DEL_1VEKA_FROM_MG_UG (ID_VE INTEGER, JAHR INTEGER, ID_KA INTEGER, UGRUPPE VARCHAR(200))
AS
DECLARE VARIABLE ID_MG INTEGER;
DECLARE VARIABLE LISTE VARCHAR(200);
DECLARE VARIABLE HAS SMALLINT;
BEGIN
  FOR SELECT M.ID_MG, M.UGRUPPE FROM T_MITGL M WHERE M.ID_VE = :ID_VE INTO :ID_MG, :LISTE DO
  BEGIN
    EXECUTE PROCEDURE P_LIST_HAS_ITEM(:LISTE, :UGRUPPE) RETURNING_VALUES :HAS;
    IF (HAS = 1) THEN
    BEGIN
      DELETE FROM T_MG_SOLL_VERBRAUCH C
       WHERE C.ID_SOLL IN (SELECT S.ID_SOLL FROM T_MG_SOLL S
                            WHERE S.ID_MG = :ID_MG AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA
                              AND (S.RENR IS NULL OR S.RENR = ''));
      DELETE FROM T_MG_SOLL S
       WHERE S.ID_MG = :ID_MG AND S.JAHR = :JAHR AND S.ID_KA = :ID_KA AND (S.RENR IS NULL OR S.RENR = '');
    END
  END
END^

-- Writes a club row (T_VE_SOLL) of a level, year and cost type from the values given: the
-- club's open row of no parcel takes them; a club invoiced for that key keeps its row and gets
-- no second one; otherwise a row is added. A new row takes text, account, unit, group,
-- decimals, kind, calculation kind and attachment from the club's row of the nearest other
-- year, else from the cost type of the level. Used by P_SET_VE_KA and the copies below. The
-- club's row is locked first (P_LOCK_VE).
CREATE PROCEDURE P_WRITE_VE_ROW (ID_VE INTEGER, JAHR INTEGER, BEZUG VARCHAR(2), ID_KA INTEGER, DATUM DATE,
                                 BMENGE NUMERIC(18,4), EBETRAG NUMERIC(18,4), STATUS VARCHAR(2), DA CHAR(1))
AS
DECLARE VARIABLE TEXT VARCHAR(200);
DECLARE VARIABLE ZUSATZ VARCHAR(200);
DECLARE VARIABLE KONTO VARCHAR(20);
DECLARE VARIABLE ME VARCHAR(10);
DECLARE VARIABLE GRUPPE VARCHAR(40);
DECLARE VARIABLE NKST INTEGER;
DECLARE VARIABLE ANHANG BLOB SUB_TYPE TEXT;
DECLARE VARIABLE TYP VARCHAR(2);
DECLARE VARIABLE BART VARCHAR(2);
DECLARE VARIABLE FOUND SMALLINT = 0;
BEGIN
  BMENGE = COALESCE(BMENGE, 0);
  EBETRAG = COALESCE(EBETRAG, 0);
  EXECUTE PROCEDURE P_LOCK_VE(:ID_VE);
  IF (EXISTS (SELECT 1 FROM T_VE_SOLL S
               WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.BEZUG = :BEZUG AND S.ID_KA = :ID_KA
                 AND COALESCE(S.ID_FL, 0) = 0 AND (S.RENR IS NULL OR S.RENR = ''))) THEN
  BEGIN
    UPDATE T_VE_SOLL S SET
      S.DATUM = COALESCE(:DATUM, S.DATUM), S.BMENGE = :BMENGE, S.EBETRAG = :EBETRAG,
      S.GBETRAG = ROUND(:BMENGE * :EBETRAG, 2), S.STATUS = COALESCE(:STATUS, S.STATUS), S.DA = COALESCE(:DA, S.DA)
    WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.BEZUG = :BEZUG AND S.ID_KA = :ID_KA
      AND COALESCE(S.ID_FL, 0) = 0 AND (S.RENR IS NULL OR S.RENR = '');
    EXIT;
  END
  IF (EXISTS (SELECT 1 FROM T_VE_SOLL S
               WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.BEZUG = :BEZUG AND S.ID_KA = :ID_KA
                 AND COALESCE(S.ID_FL, 0) = 0)) THEN
    EXIT;

  FOR SELECT FIRST 1 S.TEXT, S.ZUSATZ, S.KONTO, S.ME, S.GRUPPE, S.NKST, S.ANHANG, S.TYP, S.BERECHNUNGSART
        FROM T_VE_SOLL S
       WHERE S.ID_VE = :ID_VE AND S.BEZUG = :BEZUG AND S.ID_KA = :ID_KA AND S.JAHR <> :JAHR
       ORDER BY ABS(S.JAHR - :JAHR), S.JAHR DESC, S.ID_SOLL
        INTO :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE, :NKST, :ANHANG, :TYP, :BART DO
    FOUND = 1;
  IF (FOUND = 0) THEN
    FOR SELECT K.TEXT, K.KONTO, K.ME, K.GRUPPE, K.NKST, K.ANHANG, K.TYP, K.BERECHNUNGSART
          FROM T_KOST_ART K WHERE K.ID_KA = :ID_KA AND K.BEZUG = :BEZUG
          INTO :TEXT, :KONTO, :ME, :GRUPPE, :NKST, :ANHANG, :TYP, :BART DO
      FOUND = 1;

  INSERT INTO T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST,
                         BMENGE, EBETRAG, GBETRAG, DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART, ID_FL)
  VALUES (NEXT VALUE FOR G_ID_SOLL_VE, :ID_VE, :JAHR, :BEZUG, :ID_KA, :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE,
          COALESCE(:NKST, 2), :BMENGE, :EBETRAG, ROUND(:BMENGE * :EBETRAG, 2), COALESCE(:DATUM, CURRENT_DATE),
          COALESCE(:STATUS, 'A'), COALESCE(:DA, 'N'), :ANHANG, :TYP, :BART, 0);
END^

-- One club row of a year, level and cost type with these values (P_WRITE_VE_ROW). GBETRAG is
-- passed for the callers' argument list; the total is computed.
CREATE PROCEDURE P_SET_VE_KA (ID_VE INTEGER, JAHR INTEGER, ID_KA INTEGER, DATUM DATE, BMENGE NUMERIC(18,4),
                              EBETRAG NUMERIC(18,4), GBETRAG NUMERIC(18,4), STATUS VARCHAR(2), DA CHAR(1),
                              BEZUG VARCHAR(2))
AS
BEGIN
  EXECUTE PROCEDURE P_WRITE_VE_ROW(:ID_VE, :JAHR, :BEZUG, :ID_KA, :DATUM, :BMENGE, :EBETRAG, :STATUS, :DA);
END^

-- The year copy of one federation price (T_KA_VB): the row of that year and cost type takes the
-- values, or is added with text, account, unit, group, decimals, kind, calculation kind and
-- attachment from the federation's row of the nearest other year, else from the cost type.
CREATE PROCEDURE P_SET_VB_KA (ID_VB INTEGER, JAHR INTEGER, ID_KA INTEGER, DATUM DATE, BMENGE NUMERIC(18,4),
                              EBETRAG NUMERIC(18,4), GBETRAG NUMERIC(18,4), STATUS VARCHAR(2), DA CHAR(1))
AS
DECLARE VARIABLE TEXT VARCHAR(200);
DECLARE VARIABLE ZUSATZ VARCHAR(200);
DECLARE VARIABLE KONTO VARCHAR(20);
DECLARE VARIABLE ME VARCHAR(10);
DECLARE VARIABLE GRUPPE VARCHAR(40);
DECLARE VARIABLE NKST INTEGER;
DECLARE VARIABLE ANHANG BLOB SUB_TYPE TEXT;
DECLARE VARIABLE TYP VARCHAR(2);
DECLARE VARIABLE BART VARCHAR(2);
DECLARE VARIABLE FOUND SMALLINT = 0;
BEGIN
  BMENGE = COALESCE(BMENGE, 0);
  EBETRAG = COALESCE(EBETRAG, 0);
  IF (EXISTS (SELECT 1 FROM T_KA_VB P WHERE P.ID_VB = :ID_VB AND P.JAHR = :JAHR AND P.ID_KA = :ID_KA)) THEN
  BEGIN
    UPDATE T_KA_VB P SET
      P.DATUM = COALESCE(:DATUM, P.DATUM), P.BMENGE = :BMENGE, P.EBETRAG = :EBETRAG,
      P.GBETRAG = ROUND(:BMENGE * :EBETRAG, 2), P.STATUS = COALESCE(:STATUS, P.STATUS), P.DA = COALESCE(:DA, P.DA)
    WHERE P.ID_VB = :ID_VB AND P.JAHR = :JAHR AND P.ID_KA = :ID_KA;
    EXIT;
  END

  FOR SELECT FIRST 1 P.TEXT, P.ZUSATZ, P.KONTO, P.ME, P.GRUPPE, P.NKST, P.ANHANG, P.TYP, P.BERECHNUNGSART
        FROM T_KA_VB P
       WHERE P.ID_VB = :ID_VB AND P.ID_KA = :ID_KA AND P.JAHR <> :JAHR
       ORDER BY ABS(P.JAHR - :JAHR), P.JAHR DESC
        INTO :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE, :NKST, :ANHANG, :TYP, :BART DO
    FOUND = 1;
  IF (FOUND = 0) THEN
    FOR SELECT K.TEXT, K.KONTO, K.ME, K.GRUPPE, K.NKST, K.ANHANG, K.TYP, K.BERECHNUNGSART
          FROM T_KOST_ART K WHERE K.ID_KA = :ID_KA AND K.BEZUG = 'V'
          INTO :TEXT, :KONTO, :ME, :GRUPPE, :NKST, :ANHANG, :TYP, :BART DO
      FOUND = 1;

  INSERT INTO T_KA_VB (ID_VB, JAHR, ID_KA, BEZUG, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST, BMENGE, EBETRAG, GBETRAG,
                       DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART)
  VALUES (:ID_VB, :JAHR, :ID_KA, 'V', :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE, COALESCE(:NKST, 2), :BMENGE, :EBETRAG,
          ROUND(:BMENGE * :EBETRAG, 2), COALESCE(:DATUM, CURRENT_DATE), COALESCE(:STATUS, 'A'), COALESCE(:DA, 'N'),
          :ANHANG, :TYP, :BART);
END^

-- One club gets the federation's price of a cost type and year: the club's open row of no
-- parcel takes the federation's unit price (and its quantity, where the federation gives one)
-- and what it has of text, account, unit, group, decimals, kind, print flag and attachment;
-- without a row the club gets one with the federation's values. A club invoiced for that key
-- keeps its row. Nothing happens when the federation has no price of that cost type and year.
-- The club's row is locked first (P_LOCK_VE).
CREATE PROCEDURE P_VBKA_TO_VE (ID_VB INTEGER, ID_VE INTEGER, JAHR INTEGER, ID_KA INTEGER)
AS
DECLARE VARIABLE TEXT VARCHAR(200);
DECLARE VARIABLE ZUSATZ VARCHAR(200);
DECLARE VARIABLE KONTO VARCHAR(20);
DECLARE VARIABLE ME VARCHAR(10);
DECLARE VARIABLE GRUPPE VARCHAR(40);
DECLARE VARIABLE NKST INTEGER;
DECLARE VARIABLE BMENGE NUMERIC(18,4);
DECLARE VARIABLE EBETRAG NUMERIC(18,4);
DECLARE VARIABLE DA CHAR(1);
DECLARE VARIABLE ANHANG BLOB SUB_TYPE TEXT;
DECLARE VARIABLE TYP VARCHAR(2);
DECLARE VARIABLE BART VARCHAR(2);
DECLARE VARIABLE FOUND SMALLINT = 0;
BEGIN
  FOR SELECT P.TEXT, P.ZUSATZ, P.KONTO, P.ME, P.GRUPPE, P.NKST, P.BMENGE, P.EBETRAG, P.DA, P.ANHANG, P.TYP,
             P.BERECHNUNGSART
        FROM T_KA_VB P WHERE P.ID_VB = :ID_VB AND P.JAHR = :JAHR AND P.ID_KA = :ID_KA
        INTO :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE, :NKST, :BMENGE, :EBETRAG, :DA, :ANHANG, :TYP, :BART DO
    FOUND = 1;
  IF (FOUND = 0) THEN
    EXIT;
  BMENGE = COALESCE(BMENGE, 0);
  EBETRAG = COALESCE(EBETRAG, 0);
  EXECUTE PROCEDURE P_LOCK_VE(:ID_VE);

  IF (EXISTS (SELECT 1 FROM T_VE_SOLL S
               WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.BEZUG = 'V' AND S.ID_KA = :ID_KA
                 AND COALESCE(S.ID_FL, 0) = 0 AND (S.RENR IS NULL OR S.RENR = ''))) THEN
  BEGIN
    UPDATE T_VE_SOLL S SET
      S.TEXT = COALESCE(:TEXT, S.TEXT), S.ZUSATZ = COALESCE(:ZUSATZ, S.ZUSATZ), S.KONTO = COALESCE(:KONTO, S.KONTO),
      S.ME = COALESCE(:ME, S.ME), S.GRUPPE = COALESCE(:GRUPPE, S.GRUPPE), S.NKST = COALESCE(:NKST, S.NKST),
      S.DA = COALESCE(:DA, S.DA), S.ANHANG = COALESCE(:ANHANG, S.ANHANG), S.TYP = COALESCE(:TYP, S.TYP),
      S.BERECHNUNGSART = COALESCE(:BART, S.BERECHNUNGSART),
      S.BMENGE = IIF(:BMENGE <> 0, :BMENGE, S.BMENGE),
      S.EBETRAG = :EBETRAG,
      S.GBETRAG = ROUND(IIF(:BMENGE <> 0, :BMENGE, COALESCE(S.BMENGE, 0)) * :EBETRAG, 2)
    WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.BEZUG = 'V' AND S.ID_KA = :ID_KA
      AND COALESCE(S.ID_FL, 0) = 0 AND (S.RENR IS NULL OR S.RENR = '');
    EXIT;
  END
  IF (EXISTS (SELECT 1 FROM T_VE_SOLL S
               WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.BEZUG = 'V' AND S.ID_KA = :ID_KA
                 AND COALESCE(S.ID_FL, 0) = 0)) THEN
    EXIT;

  INSERT INTO T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST,
                         BMENGE, EBETRAG, GBETRAG, DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART, ID_FL)
  VALUES (NEXT VALUE FOR G_ID_SOLL_VE, :ID_VE, :JAHR, 'V', :ID_KA, :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE,
          COALESCE(:NKST, 2), :BMENGE, :EBETRAG, ROUND(:BMENGE * :EBETRAG, 2), CURRENT_DATE, 'A',
          COALESCE(:DA, 'N'), :ANHANG, :TYP, :BART, 0);
END^

-- Every club gets the federation's price of a cost type and year (P_VBKA_TO_VE).
CREATE PROCEDURE P_SET_1VEKA_TO_VE (ID_VB INTEGER, JAHR INTEGER, ID_KA INTEGER)
AS
DECLARE VARIABLE ID_VE INTEGER;
BEGIN
  FOR SELECT V.ID_VE FROM T_VEREINE V ORDER BY V.ID_VE INTO :ID_VE DO
    EXECUTE PROCEDURE P_VBKA_TO_VE(:ID_VB, :ID_VE, :JAHR, :ID_KA);
END^

-- The same for the clubs of a levy group (UGRUPPE of the club).
CREATE PROCEDURE P_SET_1VEKA_TO_VE_UG (ID_VB INTEGER, JAHR INTEGER, ID_KA INTEGER, UGRUPPE VARCHAR(200))
AS
DECLARE VARIABLE ID_VE INTEGER;
DECLARE VARIABLE LISTE VARCHAR(200);
DECLARE VARIABLE HAS SMALLINT;
BEGIN
  FOR SELECT V.ID_VE, V.UGRUPPE FROM T_VEREINE V ORDER BY V.ID_VE INTO :ID_VE, :LISTE DO
  BEGIN
    EXECUTE PROCEDURE P_LIST_HAS_ITEM(:LISTE, :UGRUPPE) RETURNING_VALUES :HAS;
    IF (HAS = 1) THEN
      EXECUTE PROCEDURE P_VBKA_TO_VE(:ID_VB, :ID_VE, :JAHR, :ID_KA);
  END
END^

-- The cost types of a level into a club's rows of a year (BEZUG of the level): every active
-- cost type becomes a row, or fills the club's open row of no parcel with what it has of text,
-- unit, group, decimals, print flag, attachment, kind and calculation kind (values the cost
-- type lacks stay); the row's own booking account stays, a row without one takes the cost
-- type's (a user's accounts are not replaced by the delivered ones). On the federation level the federation's price of the year, when
-- there is one, comes with it: its unit price, and its quantity where it gives one. The club's
-- open rows of cost types that are inactive on the level become inactive too, so the rows
-- follow the status presets of the cost types. The club's row is locked first (P_LOCK_VE).
CREATE PROCEDURE P_COPY_KA_TO_VE (ID_VE INTEGER, JAHR INTEGER, BEZUG VARCHAR(2))
AS
DECLARE VARIABLE ID_KA INTEGER;
DECLARE VARIABLE TEXT VARCHAR(200);
DECLARE VARIABLE KONTO VARCHAR(20);
DECLARE VARIABLE ME VARCHAR(10);
DECLARE VARIABLE GRUPPE VARCHAR(40);
DECLARE VARIABLE NKST INTEGER;
DECLARE VARIABLE DA CHAR(1);
DECLARE VARIABLE ANHANG BLOB SUB_TYPE TEXT;
DECLARE VARIABLE TYP VARCHAR(2);
DECLARE VARIABLE BART VARCHAR(2);
DECLARE VARIABLE ZUSATZ VARCHAR(200);
DECLARE VARIABLE BMENGE NUMERIC(18,4);
DECLARE VARIABLE EBETRAG NUMERIC(18,4);
DECLARE VARIABLE PRICED SMALLINT;
BEGIN
  EXECUTE PROCEDURE P_LOCK_VE(:ID_VE);
  FOR SELECT K.ID_KA, K.TEXT, K.KONTO, K.ME, K.GRUPPE, K.NKST, K.DA, K.ANHANG, K.TYP, K.BERECHNUNGSART
        FROM T_KOST_ART K
       WHERE K.BEZUG = :BEZUG AND K.STATUS = 'A'
       ORDER BY K.ID_KA
        INTO :ID_KA, :TEXT, :KONTO, :ME, :GRUPPE, :NKST, :DA, :ANHANG, :TYP, :BART DO
  BEGIN
    ZUSATZ = NULL;
    BMENGE = 0;
    EBETRAG = 0;
    PRICED = 0;
    IF (BEZUG = 'V') THEN
      FOR SELECT COALESCE(P.TEXT, :TEXT), P.ZUSATZ, COALESCE(P.KONTO, :KONTO), COALESCE(P.ME, :ME),
                 COALESCE(P.GRUPPE, :GRUPPE), COALESCE(P.NKST, :NKST), COALESCE(P.DA, :DA),
                 COALESCE(P.ANHANG, :ANHANG), COALESCE(P.TYP, :TYP), COALESCE(P.BERECHNUNGSART, :BART),
                 COALESCE(P.BMENGE, 0), COALESCE(P.EBETRAG, 0)
            FROM T_KA_VB P WHERE P.ID_VB = 1 AND P.JAHR = :JAHR AND P.ID_KA = :ID_KA
            INTO :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE, :NKST, :DA, :ANHANG, :TYP, :BART, :BMENGE, :EBETRAG DO
        PRICED = 1;

    IF (EXISTS (SELECT 1 FROM T_VE_SOLL S
                 WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.BEZUG = :BEZUG AND S.ID_KA = :ID_KA
                   AND COALESCE(S.ID_FL, 0) = 0 AND (S.RENR IS NULL OR S.RENR = ''))) THEN
      UPDATE T_VE_SOLL S SET
        S.TEXT = COALESCE(:TEXT, S.TEXT), S.ZUSATZ = COALESCE(:ZUSATZ, S.ZUSATZ),
        S.KONTO = COALESCE(NULLIF(TRIM(S.KONTO), ''), :KONTO), S.ME = COALESCE(:ME, S.ME),
        S.GRUPPE = COALESCE(:GRUPPE, S.GRUPPE),
        S.NKST = COALESCE(:NKST, S.NKST), S.DA = COALESCE(:DA, S.DA), S.ANHANG = COALESCE(:ANHANG, S.ANHANG),
        S.TYP = COALESCE(:TYP, S.TYP), S.BERECHNUNGSART = COALESCE(:BART, S.BERECHNUNGSART), S.STATUS = 'A',
        S.BMENGE = IIF(:PRICED = 1 AND :BMENGE <> 0, :BMENGE, S.BMENGE),
        S.EBETRAG = IIF(:PRICED = 1, :EBETRAG, S.EBETRAG),
        S.GBETRAG = ROUND(IIF(:PRICED = 1 AND :BMENGE <> 0, :BMENGE, COALESCE(S.BMENGE, 0))
                          * IIF(:PRICED = 1, :EBETRAG, COALESCE(S.EBETRAG, 0)), 2)
      WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.BEZUG = :BEZUG AND S.ID_KA = :ID_KA
        AND COALESCE(S.ID_FL, 0) = 0 AND (S.RENR IS NULL OR S.RENR = '');
    ELSE IF (NOT EXISTS (SELECT 1 FROM T_VE_SOLL S
                          WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.BEZUG = :BEZUG AND S.ID_KA = :ID_KA
                            AND COALESCE(S.ID_FL, 0) = 0)) THEN
      INSERT INTO T_VE_SOLL (ID_SOLL, ID_VE, JAHR, BEZUG, ID_KA, TEXT, ZUSATZ, KONTO, ME, GRUPPE, NKST,
                             BMENGE, EBETRAG, GBETRAG, DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART, ID_FL)
      VALUES (NEXT VALUE FOR G_ID_SOLL_VE, :ID_VE, :JAHR, :BEZUG, :ID_KA, :TEXT, :ZUSATZ, :KONTO, :ME, :GRUPPE,
              COALESCE(:NKST, 2), :BMENGE, :EBETRAG, ROUND(:BMENGE * :EBETRAG, 2), CURRENT_DATE, 'A',
              COALESCE(:DA, 'N'), :ANHANG, :TYP, :BART, 0);
  END

  UPDATE T_VE_SOLL S SET S.STATUS = 'N'
   WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR AND S.BEZUG = :BEZUG AND (S.RENR IS NULL OR S.RENR = '')
     AND EXISTS (SELECT 1 FROM T_KOST_ART K WHERE K.ID_KA = S.ID_KA AND K.BEZUG = :BEZUG AND K.STATUS <> 'A');
END^

-- The club form's "take over the standard presets": in the federation edition the active cost
-- types of the federation level with the federation's prices become the club's rows towards the
-- federation; in the club edition the active cost types of the club level become the club's
-- presets for its members.
CREATE PROCEDURE P_COPY_AKTIVE_KA_TO_T_VE_SOLL (ID_VE INTEGER, JAHR INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE P_COPY_KA_TO_VE(:ID_VE, :JAHR, 'V');
END^

CREATE PROCEDURE P_COPY_STANDARD_KA_FOR_MG (ID_VE INTEGER, JAHR INTEGER)
AS
BEGIN
  EXECUTE PROCEDURE P_COPY_KA_TO_VE(:ID_VE, :JAHR, 'M');
END^

-- The federation form's "standard presets" of a year: every active cost type of the federation
-- level becomes the federation's price row of the year (T_KA_VB), or overwrites the row there
-- with its text, unit, group, decimals, print flag, attachment, kind and calculation kind.
-- Prices and quantities typed for the year stay (a new row starts at 0), and so does the row's
-- own booking account (a row without one takes the cost type's); rows of cost types that are
-- inactive on the level become inactive.
CREATE PROCEDURE P_SET_VB_STANDARD_KA (ID_VB INTEGER, JAHR INTEGER)
AS
DECLARE VARIABLE ID_KA INTEGER;
DECLARE VARIABLE TEXT VARCHAR(200);
DECLARE VARIABLE KONTO VARCHAR(20);
DECLARE VARIABLE ME VARCHAR(10);
DECLARE VARIABLE GRUPPE VARCHAR(40);
DECLARE VARIABLE NKST INTEGER;
DECLARE VARIABLE DA CHAR(1);
DECLARE VARIABLE ANHANG BLOB SUB_TYPE TEXT;
DECLARE VARIABLE TYP VARCHAR(2);
DECLARE VARIABLE BART VARCHAR(2);
BEGIN
  FOR SELECT K.ID_KA, K.TEXT, K.KONTO, K.ME, K.GRUPPE, K.NKST, K.DA, K.ANHANG, K.TYP, K.BERECHNUNGSART
        FROM T_KOST_ART K
       WHERE K.BEZUG = 'V' AND K.STATUS = 'A'
       ORDER BY K.ID_KA
        INTO :ID_KA, :TEXT, :KONTO, :ME, :GRUPPE, :NKST, :DA, :ANHANG, :TYP, :BART DO
  BEGIN
    IF (EXISTS (SELECT 1 FROM T_KA_VB P WHERE P.ID_VB = :ID_VB AND P.JAHR = :JAHR AND P.ID_KA = :ID_KA)) THEN
      UPDATE T_KA_VB P SET
        P.TEXT = :TEXT, P.KONTO = COALESCE(NULLIF(TRIM(P.KONTO), ''), :KONTO), P.ME = :ME, P.GRUPPE = :GRUPPE, P.NKST = COALESCE(:NKST, 2),
        P.DA = COALESCE(:DA, 'N'), P.ANHANG = :ANHANG, P.TYP = :TYP, P.BERECHNUNGSART = :BART,
        P.BEZUG = 'V', P.STATUS = 'A'
      WHERE P.ID_VB = :ID_VB AND P.JAHR = :JAHR AND P.ID_KA = :ID_KA;
    ELSE
      INSERT INTO T_KA_VB (ID_VB, JAHR, ID_KA, BEZUG, TEXT, KONTO, ME, GRUPPE, NKST, BMENGE, EBETRAG, GBETRAG,
                           DATUM, STATUS, DA, ANHANG, TYP, BERECHNUNGSART)
      VALUES (:ID_VB, :JAHR, :ID_KA, 'V', :TEXT, :KONTO, :ME, :GRUPPE, COALESCE(:NKST, 2), 0, 0, 0,
              CURRENT_DATE, 'A', COALESCE(:DA, 'N'), :ANHANG, :TYP, :BART);
  END

  UPDATE T_KA_VB P SET P.STATUS = 'N'
   WHERE P.ID_VB = :ID_VB AND P.JAHR = :JAHR
     AND EXISTS (SELECT 1 FROM T_KOST_ART K WHERE K.ID_KA = P.ID_KA AND K.BEZUG = 'V' AND K.STATUS <> 'A');
END^

-- The club form's print flag of marked presets: the open charges of the cost type and year of
-- the club's members print their attachment ('J') or not ('N'). Invoiced charges keep what
-- they were printed with.
CREATE PROCEDURE P_SET_DA_1VEKA_IN_MGSOLL (ID_VE INTEGER, JAHR INTEGER, ID_KA INTEGER, DA CHAR(1))
AS
BEGIN
  -- A yes/no column holds J or N, nothing else.
  DA = IIF(UPPER(TRIM(COALESCE(DA, ''))) = 'J', 'J', 'N');
  UPDATE T_MG_SOLL S SET S.DA = :DA
   WHERE S.JAHR = :JAHR AND S.ID_KA = :ID_KA AND (S.RENR IS NULL OR S.RENR = '')
     AND S.ID_MG IN (SELECT M.ID_MG FROM T_MITGL M WHERE M.ID_VE = :ID_VE);
END^

SET TERM ; ^
