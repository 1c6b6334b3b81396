-- The club key across the database: which tables use a key, renumbering a club, and the
-- invoice recipients of all clubs taken from their boards.
--
-- A row belongs to a club when it carries the club key in a column ID_VE; the procedures find
-- those tables in the system tables, so that every table of the schema is covered, also the
-- ones later files create. Table names reach the dynamic statements only from there, quoted.

CREATE EXCEPTION E_ID_VE 'ID_VE';

SET TERM ^ ;

-- Every table of the database (no views, no system tables) with a column ID_VE.
CREATE PROCEDURE P_GET_TAB_ID_VE
RETURNS (TABELLE VARCHAR(63))
AS
BEGIN
  FOR SELECT TRIM(R.RDB$RELATION_NAME)
      FROM RDB$RELATIONS R
      JOIN RDB$RELATION_FIELDS F ON F.RDB$RELATION_NAME = R.RDB$RELATION_NAME
      WHERE F.RDB$FIELD_NAME = 'ID_VE'
        AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0
        AND COALESCE(R.RDB$RELATION_TYPE, 0) = 0
        AND R.RDB$VIEW_BLR IS NULL
      ORDER BY R.RDB$RELATION_NAME
      INTO :TABELLE
  DO
    SUSPEND;
END^

-- The tables in which rows carry the key; no row: the key is free.
CREATE PROCEDURE P_ID_VE_VERWENDET (ID INTEGER)
RETURNS (TABELLE VARCHAR(63), ANZAHL INTEGER)
AS
BEGIN
  FOR SELECT TABELLE FROM P_GET_TAB_ID_VE INTO :TABELLE DO
  BEGIN
    EXECUTE STATEMENT ('SELECT COUNT(*) FROM "' || REPLACE(:TABELLE, '"', '""') || '" WHERE ID_VE = ?') (:ID)
      INTO :ANZAHL;
    IF (ANZAHL > 0) THEN
      SUSPEND;
  END
END^

-- Gives the club ALT the key NEU in every table, in the caller's transaction. A key that any
-- row of the database already carries is refused: renumbering never deletes data.
CREATE PROCEDURE P_CHANGE_ID_VE (ALT INTEGER, NEU INTEGER)
AS
DECLARE VARIABLE TABELLE VARCHAR(63);
BEGIN
  IF (NEU IS NULL OR NEU <= 0) THEN
    EXCEPTION E_ID_VE 'Die neue ID_VE muss eine ganze Zahl ueber 0 sein.';
  IF (NOT EXISTS (SELECT 1 FROM T_VEREINE WHERE ID_VE = :ALT)) THEN
    EXCEPTION E_ID_VE 'Einen Verein mit der ID_VE ' || COALESCE(ALT, 0) || ' gibt es nicht.';
  IF (ALT = NEU) THEN
    EXIT;
  IF (EXISTS (SELECT 1 FROM P_ID_VE_VERWENDET(:NEU))) THEN
    EXCEPTION E_ID_VE 'Die ID_VE ' || NEU || ' ist bereits vergeben.';
  -- The club row first: tables that refer to it follow by their own rule (ON UPDATE CASCADE);
  -- the others are moved table by table.
  UPDATE T_VEREINE SET ID_VE = :NEU WHERE ID_VE = :ALT;
  FOR SELECT TABELLE FROM P_GET_TAB_ID_VE WHERE TABELLE <> 'T_VEREINE' INTO :TABELLE DO
    EXECUTE STATEMENT ('UPDATE "' || REPLACE(:TABELLE, '"', '""') || '" SET ID_VE = ? WHERE ID_VE = ?') (:NEU, :ALT);
END^

-- The invoice recipient of every club becomes the active first chair of its board: member
-- key, salutation, name, first name, address and mail. A club without one keeps its
-- recipient. The board and the members' address columns are read only when the database has
-- them (they come with their own windows); without them there is nothing to take over.
CREATE PROCEDURE P_VE_COMPLETE_REMPF
AS
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE VE INTEGER;
DECLARE VARIABLE MG INTEGER;
DECLARE VARIABLE ANREDE VARCHAR(250);
DECLARE VARIABLE NAME VARCHAR(250);
DECLARE VARIABLE VORNAME VARCHAR(250);
DECLARE VARIABLE STRASSE VARCHAR(250);
DECLARE VARIABLE PLZ VARCHAR(250);
DECLARE VARIABLE ORT VARCHAR(250);
DECLARE VARIABLE EMAIL VARCHAR(250);
BEGIN
  SELECT COUNT(*) FROM RDB$RELATION_FIELDS
   WHERE (RDB$RELATION_NAME = 'T_VE_VORSTAND' AND RDB$FIELD_NAME IN ('ID_VE', 'ID_MG', 'VPOS', 'AKTIV'))
      OR (RDB$RELATION_NAME = 'T_MITGL'
          AND RDB$FIELD_NAME IN ('ID_MG', 'ANREDE', 'NAME', 'VORNAME', 'STRASSE', 'PLZ', 'ORT', 'EMAIL'))
    INTO :N;
  IF (N < 12) THEN
    EXIT;
  FOR EXECUTE STATEMENT
      'SELECT B.ID_VE, M.ID_MG, M.ANREDE, M.NAME, M.VORNAME, M.STRASSE, M.PLZ, M.ORT, M.EMAIL '
      || 'FROM T_VE_VORSTAND B JOIN T_MITGL M ON M.ID_MG = B.ID_MG '
      || 'WHERE B.VPOS = ''1'' AND B.AKTIV = ''J'' ORDER BY B.ID_VE, M.ID_MG'
      INTO :VE, :MG, :ANREDE, :NAME, :VORNAME, :STRASSE, :PLZ, :ORT, :EMAIL
  DO
    UPDATE T_VEREINE
       SET RID_MG = :MG,
           RANREDE = SUBSTRING(:ANREDE FROM 1 FOR 30),
           RNAME = SUBSTRING(:NAME FROM 1 FOR 60),
           RVORNAME = SUBSTRING(:VORNAME FROM 1 FOR 60),
           RSTRASSE = SUBSTRING(:STRASSE FROM 1 FOR 60),
           RPLZ = SUBSTRING(:PLZ FROM 1 FOR 10),
           RORT = SUBSTRING(:ORT FROM 1 FOR 60),
           REMAIL = SUBSTRING(:EMAIL FROM 1 FOR 100)
     WHERE ID_VE = :VE;
END^

SET TERM ; ^
