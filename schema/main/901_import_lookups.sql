-- The lookups the import procedures and the import make once per row within a club: a member
-- by member number, a plot by number, a land parcel by its place in the land register, a club
-- by club number. Without them every row reads all of the club's rows, and a sheet of 25,000
-- members takes minutes instead of seconds.
CREATE INDEX IX_MITGL_VE_MNR ON T_MITGL (ID_VE, MNR);
CREATE INDEX IX_PARZ_VE_GARTEN ON T_PARZ (ID_VE, GARTEN);
CREATE INDEX IX_FLURST_VE_FLURSTUECK ON T_FLURST (ID_VE, GEMARKUNG, FLURSTUECK, TEILSTUECK);
CREATE INDEX IX_VEREINE_VNR ON T_VEREINE (VNR);
