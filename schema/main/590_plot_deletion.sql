-- Plots and land parcels are deleted only when nothing depends on them any more: no path (a
-- list's delete, a table tool) may leave meters, readings, leases, insurances, charges or
-- plots pointing at a row that is gone. The message names what is left, so the user knows
-- what to remove (or free) first. The plot journal is no dependant: it records the deletion;
-- a tenant comes with lease rows (the lease book writes them with every change of tenant).
-- Deleting a whole club removes the dependants first (ClubDeletion). The program asks the
-- procedures before it deletes, so the user reads the message before anything happens; the
-- triggers hold for every other path.

CREATE EXCEPTION E_LOESCHEN_ABHAENGIG 'Der Datensatz kann nicht gelöscht werden, solange andere Daten auf ihn verweisen.';

SET TERM ^ ;

-- Why the plot cannot be deleted; empty when it can.
CREATE PROCEDURE P_GET_PARZ_LOESCHSPERRE (ID_PZ INTEGER)
RETURNS (MELDUNG VARCHAR(500))
AS
DECLARE VARIABLE LEFT_OVER VARCHAR(400) = '';
DECLARE VARIABLE GARTEN VARCHAR(60);
BEGIN
  MELDUNG = '';
  SELECT TRIM(COALESCE(P.GARTEN, '') || ' ' || COALESCE(P.ATT, '')) FROM T_PARZ P WHERE P.ID_PZ = :ID_PZ
    INTO :GARTEN;
  IF (EXISTS(SELECT 1 FROM T_PARZ_PACHT X WHERE X.ID_PZ = :ID_PZ)) THEN
    LEFT_OVER = LEFT_OVER || ', Pachtverhältnisse (Pächterjournal)';
  IF (EXISTS(SELECT 1 FROM T_PARZ_WZ X WHERE X.ID_PZ = :ID_PZ)) THEN
    LEFT_OVER = LEFT_OVER || ', Wasserzähler';
  IF (EXISTS(SELECT 1 FROM T_PARZ_EZ X WHERE X.ID_PZ = :ID_PZ)) THEN
    LEFT_OVER = LEFT_OVER || ', Stromzähler';
  IF (EXISTS(SELECT 1 FROM T_PARZ_WZ_ABL X WHERE X.ID_PZ = :ID_PZ)) THEN
    LEFT_OVER = LEFT_OVER || ', Wasser-Ablesungen';
  IF (EXISTS(SELECT 1 FROM T_PARZ_EZ_ABL X WHERE X.ID_PZ = :ID_PZ)) THEN
    LEFT_OVER = LEFT_OVER || ', Strom-Ablesungen';
  IF (EXISTS(SELECT 1 FROM T_PARZ_LAUBENVERS X WHERE X.ID_PZ = :ID_PZ)) THEN
    LEFT_OVER = LEFT_OVER || ', Laubenversicherungen';
  IF (EXISTS(SELECT 1 FROM T_MG_SOLL X WHERE X.ID_PZ = :ID_PZ)) THEN
    LEFT_OVER = LEFT_OVER || ', Sollstellungen';
  IF (LEFT_OVER <> '') THEN
    MELDUNG = 'Die Parzelle' || IIF(COALESCE(GARTEN, '') = '', '', ' ' || GARTEN)
              || ' kann nicht gelöscht werden; an ihr hängen noch: '
              || SUBSTRING(LEFT_OVER FROM 3) || '.';
  SUSPEND;
END^

-- Why the land parcel cannot be deleted; empty when it can.
CREATE PROCEDURE P_GET_FLURST_LOESCHSPERRE (ID_FL INTEGER)
RETURNS (MELDUNG VARCHAR(500))
AS
DECLARE VARIABLE LEFT_OVER VARCHAR(400) = '';
DECLARE VARIABLE NUMMER VARCHAR(60);
BEGIN
  MELDUNG = '';
  SELECT TRIM(COALESCE(F.FLURSTUECK, '') || ' ' || COALESCE(F.TEILSTUECK, '')) FROM T_FLURST F WHERE F.ID_FL = :ID_FL
    INTO :NUMMER;
  IF (EXISTS(SELECT 1 FROM T_PARZ X WHERE X.ID_FL = :ID_FL)) THEN
    LEFT_OVER = LEFT_OVER || ', Parzellen';
  IF (EXISTS(SELECT 1 FROM T_FLURST_PACHT X WHERE X.ID_FL = :ID_FL)) THEN
    LEFT_OVER = LEFT_OVER || ', Pachtzinsverlauf';
  IF (EXISTS(SELECT 1 FROM T_VE_SOLL X WHERE X.ID_FL = :ID_FL)) THEN
    LEFT_OVER = LEFT_OVER || ', Sollstellungen';
  IF (LEFT_OVER <> '') THEN
    MELDUNG = 'Das Flurstück' || IIF(COALESCE(NUMMER, '') = '', '', ' ' || NUMMER)
              || ' kann nicht gelöscht werden; an ihm hängen noch: '
              || SUBSTRING(LEFT_OVER FROM 3) || '.';
  SUSPEND;
END^

CREATE TRIGGER T_PARZ_BD FOR T_PARZ
ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE MELDUNG VARCHAR(500);
BEGIN
  SELECT MELDUNG FROM P_GET_PARZ_LOESCHSPERRE(OLD.ID_PZ) INTO :MELDUNG;
  IF (MELDUNG <> '') THEN
    EXCEPTION E_LOESCHEN_ABHAENGIG MELDUNG;
END^

CREATE TRIGGER T_FLURST_BD FOR T_FLURST
ACTIVE BEFORE DELETE POSITION 0
AS
DECLARE VARIABLE MELDUNG VARCHAR(500);
BEGIN
  SELECT MELDUNG FROM P_GET_FLURST_LOESCHSPERRE(OLD.ID_FL) INTO :MELDUNG;
  IF (MELDUNG <> '') THEN
    EXCEPTION E_LOESCHEN_ABHAENGIG MELDUNG;
END^

SET TERM ; ^
