-- Procedures the list prints read.

SET TERM ^ ;

-- Per club (ordered by club number): the key, number and name, ANZ_MG the members that are
-- not archived (a NULL mark is not archived, all statuses) and ANZ_PZ the club's plots that
-- are not virtual (a NULL class counts as a physical plot).
CREATE PROCEDURE P_GET_TAB_VE_MG_PZ
RETURNS (ID_VE INTEGER, VNR VARCHAR(20), VEREIN VARCHAR(60), ANZ_MG INTEGER, ANZ_PZ INTEGER)
AS
BEGIN
  FOR SELECT V.ID_VE, V.VNR, V.VEREIN,
             (SELECT COUNT(*) FROM T_MITGL M
               WHERE M.ID_VE = V.ID_VE AND COALESCE(M.ARCHIVSATZ, 'N') <> 'J'),
             (SELECT COUNT(*) FROM T_PARZ P
               WHERE P.ID_VE = V.ID_VE AND COALESCE(P.KL, 'P') <> 'V')
        FROM T_VEREINE V
       ORDER BY V.VNR, V.ID_VE
      INTO :ID_VE, :VNR, :VEREIN, :ANZ_MG, :ANZ_PZ
  DO
    SUSPEND;
END^

-- The compulsory work hours of the year per member whose status letter occurs in STATUS
-- (members not archived; a NULL mark is not archived), by the rule of the member charge
-- computation: the hours done are the member's hours of T_MITGL_ARBL in the period of the
-- club's billing settings of the year (AZ_PFSTUNDEN_VON to _BIS when both are set, else the
-- calendar year); their difference to SOLL_PFLICHTSTUNDEN gives the missing hours
-- (FEHLSTUNDEN, 0 for a member exempt from work hours, ARBBEFREIT 'J') or the surplus hours
-- (MEHRSTUNDEN), as the charges 6300 and 6400 would be computed now. A club without settings
-- of the year requires no hours.
--   GELEISTET   hours done in the period
--   UEBERHANG   hours carried over: the surplus of the year before credited instead of paid
--               (6400 rows of the year before with ZNUMMER 'G', their negative quantity)
--   BERECHNET   hours charged: the quantity of the member's 6300 rows of the year
--   GARTEN, ATT the member's first plot (by plot number and suffix)
CREATE PROCEDURE P_GET_TAB_MITGL_SUM_ARBLEIST (JAHR INTEGER, STATUS VARCHAR(20))
RETURNS (ID_MG INTEGER, ID_VE INTEGER, MNR INTEGER, NAME VARCHAR(60), VORNAME VARCHAR(60),
         MSTATUS CHAR(1), GARTEN VARCHAR(20), ATT VARCHAR(10), ARBBEFREIT CHAR(1),
         SOLL NUMERIC(18,4), GELEISTET NUMERIC(18,4), UEBERHANG NUMERIC(18,4),
         BERECHNET NUMERIC(18,4), FEHLSTUNDEN NUMERIC(18,4), MEHRSTUNDEN NUMERIC(18,4))
AS
DECLARE VARIABLE VON DATE;
DECLARE VARIABLE BIS DATE;
DECLARE VARIABLE DIFF NUMERIC(18,4);
BEGIN
  FOR SELECT M.ID_MG, M.ID_VE, M.MNR, M.NAME, M.VORNAME, M.STATUS, M.ARBBEFREIT
        FROM T_MITGL M
       WHERE COALESCE(M.ARCHIVSATZ, 'N') <> 'J'
         AND M.STATUS IS NOT NULL AND POSITION(M.STATUS IN :STATUS) > 0
      INTO :ID_MG, :ID_VE, :MNR, :NAME, :VORNAME, :MSTATUS, :ARBBEFREIT
  DO
  BEGIN
    SOLL = 0;
    VON = NULL;
    BIS = NULL;
    SELECT FIRST 1 COALESCE(A.SOLL_PFLICHTSTUNDEN, 0), A.AZ_PFSTUNDEN_VON, A.AZ_PFSTUNDEN_BIS
      FROM T_ABRVORG_VE A WHERE A.ID_VE = :ID_VE AND A.JAHR = :JAHR
      INTO :SOLL, :VON, :BIS;
    IF (VON IS NULL OR BIS IS NULL) THEN
    BEGIN
      VON = CAST(:JAHR || '-01-01' AS DATE);
      BIS = CAST(:JAHR || '-12-31' AS DATE);
    END
    SELECT COALESCE(SUM(H.STUNDEN), 0) FROM T_MITGL_ARBL H
     WHERE H.ID_MG = :ID_MG AND H.DATUM BETWEEN :VON AND :BIS
      INTO :GELEISTET;
    SELECT -COALESCE(SUM(S.BMENGE), 0) FROM T_MG_SOLL S
     WHERE S.ID_MG = :ID_MG AND S.JAHR = :JAHR - 1 AND S.ID_KA = 6400 AND TRIM(S.ZNUMMER) = 'G'
      INTO :UEBERHANG;
    SELECT COALESCE(SUM(S.BMENGE), 0) FROM T_MG_SOLL S
     WHERE S.ID_MG = :ID_MG AND S.JAHR = :JAHR AND S.ID_KA = 6300
      INTO :BERECHNET;
    GARTEN = NULL;
    ATT = NULL;
    SELECT FIRST 1 P.GARTEN, P.ATT FROM T_PARZ P WHERE P.ID_MG = :ID_MG ORDER BY P.GARTEN, P.ATT
      INTO :GARTEN, :ATT;
    DIFF = GELEISTET - SOLL;
    FEHLSTUNDEN = 0;
    MEHRSTUNDEN = 0;
    IF (DIFF < 0 AND TRIM(COALESCE(ARBBEFREIT, '')) <> 'J') THEN
      FEHLSTUNDEN = -DIFF;
    IF (DIFF > 0) THEN
      MEHRSTUNDEN = DIFF;
    SUSPEND;
  END
END^

SET TERM ; ^
