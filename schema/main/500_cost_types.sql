-- Cost types: the catalogue of everything the federation bills its clubs (level BEZUG 'V') and
-- a club bills its members (level 'M'). A cost type is the pair (ID_KA, BEZUG): the same id may
-- stand on both levels with texts of its own. The ids of the shipped catalogue carry fixed
-- meanings in the charge computations (TYP 'P'); the ones a user adds (TYP 'U', ids 6001 to
-- 6099) are computed by their calculation kind BERECHNUNGSART. Only active cost types
-- (STATUS 'A') are offered when charges are added.

CREATE TABLE T_KOST_ART (
  ID_KA          INTEGER NOT NULL,
  BEZUG          VARCHAR(2) NOT NULL,
  TEXT           VARCHAR(80),
  KONTO          VARCHAR(20),
  ME             VARCHAR(10),
  TYP            VARCHAR(2),
  DATUM          DATE,
  GRUPPE         VARCHAR(40),
  -- decimals of the unit price on invoices, 0 to 4
  NKST           INTEGER DEFAULT 2,
  BERECHNUNGSART VARCHAR(2),
  STATUS         VARCHAR(2) DEFAULT 'A',
  -- 'J': the attachment ANHANG is printed below the position
  DA             CHAR(1) DEFAULT 'N',
  ANHANG         BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_KOST_ART PRIMARY KEY (ID_KA, BEZUG)
);

-- The unit prices a cost type had, for information only: no computation reads them.
CREATE TABLE T_KOST_ART_SAETZE (
  ID_KA   INTEGER NOT NULL,
  BEZUG   VARCHAR(2) NOT NULL,
  VON     DATE NOT NULL,
  EPREIS  NUMERIC(18,4) DEFAULT 0,
  CONSTRAINT PK_KOST_ART_SAETZE PRIMARY KEY (ID_KA, BEZUG, VON)
);

-- Named lists of cost types of a level, to give a member all of them at once. ID_LISTE holds
-- the ids, each followed by a comma ("1000,2000,6100,").
CREATE TABLE T_KA_GRUPPEN (
  NAME      VARCHAR(40) NOT NULL,
  BEZUG     VARCHAR(2) NOT NULL,
  ID_LISTE  VARCHAR(1000),
  CONSTRAINT PK_KA_GRUPPEN PRIMARY KEY (NAME, BEZUG)
);

SET TERM ^ ;

-- A new id for a cost type the user adds on a level ('V' or 'M'): one of 6001 to 6099 that the
-- level does not use yet, never an id of the catalogue. The sequence hands each draw the next
-- id of the range, so two seats drawing at the same moment get different ids; ids in use are
-- passed over. No row when the range is used up or the level is unknown.
CREATE PROCEDURE P_GETNEXT_ID_KA (BEZUG VARCHAR(2))
RETURNS (ID BIGINT)
AS
DECLARE VARIABLE TRIES INTEGER = 0;
DECLARE VARIABLE CANDIDATE INTEGER;
BEGIN
  BEZUG = UPPER(TRIM(BEZUG));
  IF (BEZUG IS DISTINCT FROM 'V' AND BEZUG IS DISTINCT FROM 'M') THEN
    EXIT;
  WHILE (TRIES < 99) DO
  BEGIN
    CANDIDATE = 6001 + MOD(NEXT VALUE FOR G_ID_KA - 1, 99);
    IF (NOT EXISTS (SELECT 1 FROM T_KOST_ART K WHERE K.ID_KA = :CANDIDATE AND K.BEZUG = :BEZUG)) THEN
    BEGIN
      ID = CANDIDATE;
      SUSPEND;
      EXIT;
    END
    TRIES = TRIES + 1;
  END
END^

SET TERM ; ^

-- The catalogue. Club level: the standard set of a club is active, the alternatives (other
-- water and electricity billing, per-area contributions, the single-sum arbour insurance, ...)
-- wait inactive until a preset or the user switches them on. KONTO is the income account of
-- the delivered chart of the level (T_VE_KONTEN for the club level, T_VB_KONTEN for the
-- federation level), so that the presets made from the cost types can be booked from the
-- start; the reminder fees go to 2060 "Mahngebühren".

INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1000, 'V', 'Verbandsbeitrag aktive Mitglieder', '2000', NULL, 'P', '2024-01-01', 'Beitrag', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1100, 'V', 'Verbandsbeitrag passive Mitglieder', '2000', NULL, 'P', '2024-01-01', 'Beitrag', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1200, 'V', 'Verbandsbeitrag Ehrenmitglieder', '2000', NULL, 'P', '2024-01-01', 'Beitrag', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2000, 'V', 'Unfallversicherung der Mitglieder', '2010', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2010, 'V', 'Kollektive Unfallversicherung des Vereins', '2010', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2200, 'V', 'Haftpflichtversicherung der Mitglieder', '2010', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2210, 'V', 'Vermögensschaden-Haftpflichtversicherung des Vereins', '2010', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2300, 'V', 'Rechtsschutzversicherung des Vereins', '2010', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2400, 'V', 'Rechtsschutzversicherung der Mitglieder', '2010', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2510, 'V', 'Laubenversicherung Grundbeitrag', '2010', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2520, 'V', 'Laubenversicherung Höherversicherung Gebäude', '2010', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2530, 'V', 'Laubenversicherung Höherversicherung Inventar', '2010', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2540, 'V', 'Laubenversicherung Glasversicherung', '2010', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2550, 'V', 'Laubenversicherung Gewächshaus', '2010', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (4000, 'V', 'Grundsteuer A', '2030', NULL, 'P', '2024-01-01', 'Steuer', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (4100, 'V', 'Grundsteuer B', '2030', NULL, 'P', '2024-01-01', 'Steuer', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (5000, 'V', 'Pacht', '2030', 'm²', 'P', '2024-01-01', 'Pacht', 4, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (6000, 'V', 'Umlage', '2020', NULL, 'P', '2024-01-01', 'Umlage', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (6100, 'V', 'Zeitung', '2190', NULL, 'P', '2024-01-01', 'Zeitung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (6200, 'V', 'Mahngebühr 1. Mahnung', '2060', NULL, 'P', '2024-01-01', 'Gebühr', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (6210, 'V', 'Mahngebühr 2. Mahnung', '2060', NULL, 'P', '2024-01-01', 'Gebühr', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (7000, 'V', 'Offener Betrag Vorjahr', '2190', NULL, 'P', '2024-01-01', 'Sonstiges', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (8000, 'V', 'Strom pauschal', '2020', NULL, 'P', '2024-01-01', 'Strom', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (9000, 'V', 'Wasser pauschal', '2020', NULL, 'P', '2024-01-01', 'Wasser', 2, 'A', 'N');

INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1000, 'M', 'Verbandsbeitrag aktive Mitglieder', '2000', NULL, 'P', '2024-01-01', 'Beitrag', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1001, 'M', 'Verbandsbeitrag aktive Mitglieder pro Parzelle', '2000', NULL, 'P', '2024-01-01', 'Beitrag', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1010, 'M', 'Vereinsbeitrag aktive Mitglieder', '2000', NULL, 'P', '2024-01-01', 'Beitrag', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1020, 'M', 'Beitrag pro m² Parzellenfläche, aktive Mitglieder', '2000', 'm²', 'P', '2024-01-01', 'Beitrag', 4, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1100, 'M', 'Verbandsbeitrag passive Mitglieder', '2000', NULL, 'P', '2024-01-01', 'Beitrag', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1110, 'M', 'Vereinsbeitrag passive Mitglieder', '2000', NULL, 'P', '2024-01-01', 'Beitrag', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1120, 'M', 'Beitrag pro m² Parzellenfläche, passive Mitglieder', '2000', 'm²', 'P', '2024-01-01', 'Beitrag', 4, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1200, 'M', 'Verbandsbeitrag Ehrenmitglieder', '2000', NULL, 'P', '2024-01-01', 'Beitrag', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1210, 'M', 'Vereinsbeitrag Ehrenmitglieder', '2000', NULL, 'P', '2024-01-01', 'Beitrag', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1220, 'M', 'Beitrag pro m² Parzellenfläche, Ehrenmitglieder', '2000', 'm²', 'P', '2024-01-01', 'Beitrag', 4, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (1300, 'M', 'Aufnahmegebühr', '2010', NULL, 'P', '2024-01-01', 'Beitrag', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2000, 'M', 'Unfallversicherung', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2200, 'M', 'Haftpflichtversicherung', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2300, 'M', 'Anteil an der Kollektivversicherung', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2400, 'M', 'Rechtsschutzversicherung der Mitglieder', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2500, 'M', 'Laubenversicherung', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2510, 'M', 'Laubenversicherung Grundbeitrag', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2520, 'M', 'Laubenversicherung Höherversicherung Gebäude', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2530, 'M', 'Laubenversicherung Höherversicherung Inventar', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2540, 'M', 'Laubenversicherung Glasversicherung', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2550, 'M', 'Laubenversicherung Gewächshaus', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2560, 'M', 'Laubenversicherung nicht aktiviert', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2570, 'M', 'Laubenversicherung Zusatzversicherung 1', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2571, 'M', 'Laubenversicherung Zusatzversicherung 2', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2572, 'M', 'Laubenversicherung Zusatzversicherung 3', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (2573, 'M', 'Laubenversicherung Zusatzversicherung 4', '2050', NULL, 'P', '2024-01-01', 'Versicherung', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (4000, 'M', 'Grundsteuer A', '2030', NULL, 'P', '2024-01-01', 'Steuer', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (4050, 'M', 'Grundsteuer A Gemeinschaftsfläche', '2030', NULL, 'P', '2024-01-01', 'Steuer', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (4100, 'M', 'Grundsteuer B', '2030', NULL, 'P', '2024-01-01', 'Steuer', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (5000, 'M', 'Pacht', '2030', 'm²', 'P', '2024-01-01', 'Pacht', 4, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (5200, 'M', 'Pachtanteil Gemeinschaftsfläche', '2030', 'm²', 'P', '2024-01-01', 'Pacht', 4, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (6000, 'M', 'Umlage', '2020', NULL, 'P', '2024-01-01', 'Umlage', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (6100, 'M', 'Zeitung', '2190', NULL, 'P', '2024-01-01', 'Zeitung', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (6200, 'M', 'Mahngebühr 1. Mahnung', '2060', NULL, 'P', '2024-01-01', 'Gebühr', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (6210, 'M', 'Mahngebühr 2. Mahnung', '2060', NULL, 'P', '2024-01-01', 'Gebühr', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (6300, 'M', 'Fehlende Arbeitsstunden', '2190', 'Std.', 'P', '2024-01-01', 'Arbeitsstunden', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (6400, 'M', 'Überzählige Arbeitsstunden', '2190', 'Std.', 'P', '2024-01-01', 'Arbeitsstunden', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (7000, 'M', 'Offener Betrag Vorjahr', '2190', NULL, 'P', '2024-01-01', 'Sonstiges', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (8000, 'M', 'Strom pauschal', '2040', NULL, 'P', '2024-01-01', 'Strom', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (8200, 'M', 'Strom Grundgebühr pro Anschluss', '2040', NULL, 'P', '2024-01-01', 'Strom', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (8300, 'M', 'Strom Verbrauch', '2040', 'kWh', 'P', '2024-01-01', 'Strom', 4, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (8320, 'M', 'Strom Verbrauch leerstehender Parzellen', '2040', 'kWh', 'P', '2024-01-01', 'Strom', 4, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (8400, 'M', 'Strom Vorschuss', '2040', 'kWh', 'P', '2024-01-01', 'Strom', 4, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (8500, 'M', 'Strom Schwund nach Verbrauch', '2040', 'kWh', 'P', '2024-01-01', 'Strom', 4, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (8510, 'M', 'Strom Schwund pro Parzelle', '2040', 'kWh', 'P', '2024-01-01', 'Strom', 4, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (8520, 'M', 'Strom Schwund pauschal pro Parzelle', '2040', NULL, 'P', '2024-01-01', 'Strom', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (8600, 'M', 'Strom Guthaben', '2040', NULL, 'P', '2024-01-01', 'Strom', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (9000, 'M', 'Wasser pauschal', '2040', NULL, 'P', '2024-01-01', 'Wasser', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (9200, 'M', 'Wasser Grundgebühr pro Anschluss', '2040', NULL, 'P', '2024-01-01', 'Wasser', 2, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (9300, 'M', 'Wasser Verbrauch', '2040', 'm³', 'P', '2024-01-01', 'Wasser', 4, 'A', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (9320, 'M', 'Wasser Verbrauch leerstehender Parzellen', '2040', 'm³', 'P', '2024-01-01', 'Wasser', 4, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (9400, 'M', 'Wasser Vorschuss', '2040', 'm³', 'P', '2024-01-01', 'Wasser', 4, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (9500, 'M', 'Wasser Schwund nach Verbrauch', '2040', 'm³', 'P', '2024-01-01', 'Wasser', 4, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (9510, 'M', 'Wasser Schwund pro Parzelle', '2040', 'm³', 'P', '2024-01-01', 'Wasser', 4, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (9520, 'M', 'Wasser Schwund pauschal pro Parzelle', '2040', NULL, 'P', '2024-01-01', 'Wasser', 2, 'N', 'N');
INSERT INTO T_KOST_ART (ID_KA, BEZUG, TEXT, KONTO, ME, TYP, DATUM, GRUPPE, NKST, STATUS, DA) VALUES (9600, 'M', 'Wasser Guthaben', '2040', NULL, 'P', '2024-01-01', 'Wasser', 2, 'N', 'N');

