-- Procedures the member and club charge computations read: the newspapers a member (or a
-- club) takes in a year, and the property tax A and B of each plot of a club.

SET TERM ^ ;

-- The copies of the newspaper in a year: of one member (ID_MG > 0), or of all members of the
-- club that are not archived (ID_MG 0 or NULL): the sum of the months of T_MITGL_ZEITUNG.
-- Always one row (0 without subscription). The last argument is kept for the callers'
-- argument list and means nothing here.
CREATE PROCEDURE P_GET_ANZ_ZEITUNGEN (ID_VE INTEGER, JAHR INTEGER, ID_MG INTEGER, KZ VARCHAR(1))
RETURNS (ANZ INTEGER)
AS
BEGIN
  IF (COALESCE(ID_MG, 0) > 0) THEN
    SELECT SUM(COALESCE(Z.M1, 0) + COALESCE(Z.M2, 0) + COALESCE(Z.M3, 0) + COALESCE(Z.M4, 0) + COALESCE(Z.M5, 0)
             + COALESCE(Z.M6, 0) + COALESCE(Z.M7, 0) + COALESCE(Z.M8, 0) + COALESCE(Z.M9, 0) + COALESCE(Z.M10, 0)
             + COALESCE(Z.M11, 0) + COALESCE(Z.M12, 0))
      FROM T_MITGL_ZEITUNG Z
     WHERE Z.ID_MG = :ID_MG AND Z.JAHR = :JAHR
      INTO :ANZ;
  ELSE
    SELECT SUM(COALESCE(Z.M1, 0) + COALESCE(Z.M2, 0) + COALESCE(Z.M3, 0) + COALESCE(Z.M4, 0) + COALESCE(Z.M5, 0)
             + COALESCE(Z.M6, 0) + COALESCE(Z.M7, 0) + COALESCE(Z.M8, 0) + COALESCE(Z.M9, 0) + COALESCE(Z.M10, 0)
             + COALESCE(Z.M11, 0) + COALESCE(Z.M12, 0))
      FROM T_MITGL_ZEITUNG Z JOIN T_MITGL M ON M.ID_MG = Z.ID_MG
     WHERE M.ID_VE = :ID_VE AND Z.JAHR = :JAHR AND COALESCE(M.ARCHIVSATZ, 'N') <> 'J'
      INTO :ANZ;
  ANZ = COALESCE(ANZ, 0);
  SUSPEND;
END^

-- Property tax A of each physical plot of a club in a year (plots of class V are left out; a
-- plot without class counts as physical), with its member (0 or NULL: free). With the club's
-- setting CALC_GSA the tax is computed as the member charge computation does: a plot is liable
-- for B when its arbour area is above LIM_FLAECHE_LAUBE and its parcel is GSBPFLICHTIG, and then
-- owes no A; otherwise Int(area × 0.54) × 6 / 1000 × rate A / 100 × correction A of the
-- district's rates of the year (none: 0 and 1), kept to four decimals; with the currency
-- setting WAEHRUNG (ACTCURR, default "EUR") "EUR" the computed tax is divided by 1.95583, as
-- the charge computation does. Without CALC_GSA the plot's own GSA is given.
-- KZ is kept for the callers' argument list and means nothing here.
CREATE PROCEDURE P_GET_TAB_GSA (ID_VE INTEGER, JAHR INTEGER, KZ VARCHAR(1), WAEHRUNG VARCHAR(10) = 'EUR')
RETURNS (ID_PZ INTEGER, ID_MG INTEGER, GARTEN VARCHAR(20), ATT VARCHAR(10), FLAECHE NUMERIC(18,2),
         LFLAECHE NUMERIC(18,2), GEMARKUNG VARCHAR(40), GSA NUMERIC(18,4))
AS
DECLARE VARIABLE CALC CHAR(1);
DECLARE VARIABLE LIM NUMERIC(18,4);
DECLARE VARIABLE PFLICHTIG_B CHAR(1);
DECLARE VARIABLE OWN NUMERIC(18,4);
DECLARE VARIABLE HEBESATZ NUMERIC(18,4);
DECLARE VARIABLE FAKTOR NUMERIC(18,4);
DECLARE VARIABLE DIVISOR DOUBLE PRECISION;
BEGIN
  DIVISOR = IIF(UPPER(TRIM(COALESCE(WAEHRUNG, 'EUR'))) = 'EUR', 1.95583, 1);
  CALC = 'N';
  LIM = 0;
  SELECT COALESCE(S.CALC_GSA, 'N'), COALESCE(S.LIM_FLAECHE_LAUBE, 0) FROM T_ABRVORG_VE S
   WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR
    INTO :CALC, :LIM;
  FOR SELECT P.ID_PZ, P.ID_MG, P.GARTEN, P.ATT, COALESCE(P.FLAECHE, 0), COALESCE(P.LFLAECHE, 0), F.GEMARKUNG,
             COALESCE(F.GSBPFLICHTIG, 'N'), COALESCE(P.GSA, 0)
        FROM T_PARZ P LEFT JOIN T_FLURST F ON F.ID_FL = P.ID_FL
       WHERE P.ID_VE = :ID_VE AND COALESCE(P.KL, '') <> 'V'
       ORDER BY P.ID_PZ
        INTO :ID_PZ, :ID_MG, :GARTEN, :ATT, :FLAECHE, :LFLAECHE, :GEMARKUNG, :PFLICHTIG_B, :OWN
  DO
  BEGIN
    IF (CALC <> 'J') THEN
      GSA = OWN;
    ELSE IF (LFLAECHE > LIM AND PFLICHTIG_B = 'J') THEN
      GSA = 0;
    ELSE
    BEGIN
      HEBESATZ = 0;
      FAKTOR = 1;
      SELECT R.HEBESATZ_A, R.KORREKTURFAKTOR_A FROM T_GEMARKUNG_SATZ R
       WHERE R.GEMARKUNG = :GEMARKUNG AND R.JAHR = :JAHR
        INTO :HEBESATZ, :FAKTOR;
      GSA = ROUND(CAST(FLOOR(FLAECHE * 0.54) * 6 * COALESCE(HEBESATZ, 0) * COALESCE(FAKTOR, 1) AS DOUBLE PRECISION)
                  / 100000 / DIVISOR, 4);
    END
    SUSPEND;
  END
END^

-- Property tax B of each physical plot of a club in a year, alike: with CALC_GSB a plot liable
-- for B owes Int(area × land value / 100) × rate B / 100 × correction B in euro, a plot not
-- liable 0 (divided by 1.95583 with the currency "EUR" alike); without CALC_GSB the plot's own
-- GSB is given.
CREATE PROCEDURE P_GET_TAB_GSB (ID_VE INTEGER, JAHR INTEGER, KZ VARCHAR(1), WAEHRUNG VARCHAR(10) = 'EUR')
RETURNS (ID_PZ INTEGER, ID_MG INTEGER, GARTEN VARCHAR(20), ATT VARCHAR(10), FLAECHE NUMERIC(18,2),
         LFLAECHE NUMERIC(18,2), GEMARKUNG VARCHAR(40), GSB NUMERIC(18,4))
AS
DECLARE VARIABLE CALC CHAR(1);
DECLARE VARIABLE LIM NUMERIC(18,4);
DECLARE VARIABLE PFLICHTIG_B CHAR(1);
DECLARE VARIABLE OWN NUMERIC(18,4);
DECLARE VARIABLE BODENWERT NUMERIC(18,4);
DECLARE VARIABLE HEBESATZ NUMERIC(18,4);
DECLARE VARIABLE FAKTOR NUMERIC(18,4);
DECLARE VARIABLE DIVISOR DOUBLE PRECISION;
BEGIN
  DIVISOR = IIF(UPPER(TRIM(COALESCE(WAEHRUNG, 'EUR'))) = 'EUR', 1.95583, 1);
  CALC = 'N';
  LIM = 0;
  SELECT COALESCE(S.CALC_GSB, 'N'), COALESCE(S.LIM_FLAECHE_LAUBE, 0) FROM T_ABRVORG_VE S
   WHERE S.ID_VE = :ID_VE AND S.JAHR = :JAHR
    INTO :CALC, :LIM;
  FOR SELECT P.ID_PZ, P.ID_MG, P.GARTEN, P.ATT, COALESCE(P.FLAECHE, 0), COALESCE(P.LFLAECHE, 0), F.GEMARKUNG,
             COALESCE(F.GSBPFLICHTIG, 'N'), COALESCE(P.GSB, 0)
        FROM T_PARZ P LEFT JOIN T_FLURST F ON F.ID_FL = P.ID_FL
       WHERE P.ID_VE = :ID_VE AND COALESCE(P.KL, '') <> 'V'
       ORDER BY P.ID_PZ
        INTO :ID_PZ, :ID_MG, :GARTEN, :ATT, :FLAECHE, :LFLAECHE, :GEMARKUNG, :PFLICHTIG_B, :OWN
  DO
  BEGIN
    IF (CALC <> 'J') THEN
      GSB = OWN;
    ELSE IF (NOT (LFLAECHE > LIM AND PFLICHTIG_B = 'J')) THEN
      GSB = 0;
    ELSE
    BEGIN
      BODENWERT = 0;
      HEBESATZ = 0;
      FAKTOR = 1;
      SELECT R.BODENWERT, R.HEBESATZ_B, R.KORREKTURFAKTOR_B FROM T_GEMARKUNG_SATZ R
       WHERE R.GEMARKUNG = :GEMARKUNG AND R.JAHR = :JAHR
        INTO :BODENWERT, :HEBESATZ, :FAKTOR;
      GSB = ROUND(CAST(FLOOR(FLAECHE * COALESCE(BODENWERT, 0) / 100) * COALESCE(HEBESATZ, 0) * COALESCE(FAKTOR, 1)
                       AS DOUBLE PRECISION) / 100 / DIVISOR, 4);
    END
    SUSPEND;
  END
END^

SET TERM ; ^
