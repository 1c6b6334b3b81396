-- Payments received on invoices: one journal row per payment with the bookings it makes.
-- A payment is written here first (ZUSTAND 'O') and booked into the client's bookkeeping
-- second; ZE_UID marks it there (T_ZE_GEBUCHT), so a repeated booking never doubles.

CREATE SEQUENCE G_ID_ZAHLEING;

CREATE TABLE T_VB_ZAHLEING (
  ID_ZE      INTEGER NOT NULL PRIMARY KEY,
  -- 'M' an invoice of T_VE_REKOPF, 'V' one of T_VB_REKOPF (their ID_RE come from two sequences)
  EBENE      CHAR(1) NOT NULL,
  ID_RE      INTEGER,
  ZE_UID     VARCHAR(38) NOT NULL,
  ID_MANDANT INTEGER,
  DATUM      DATE,
  JAHR       INTEGER,
  BETRAG     NUMERIC(18,4),
  GELDKONTO  VARCHAR(20),
  BELEG      VARCHAR(20),
  MODUS      VARCHAR(10),
  -- As long as the remark typed: the booking keeps all of it.
  BEM        BLOB SUB_TYPE TEXT,
  -- 'O' recorded, booking pending; 'G' booked; 'H' recorded without booking (by hand)
  ZUSTAND    CHAR(1) DEFAULT 'O' NOT NULL,
  FEHLER     VARCHAR(1000),
  CONSTRAINT UQ_ZAHLEING_UID UNIQUE (ZE_UID)
);

CREATE INDEX IX_ZAHLEING_RE ON T_VB_ZAHLEING (EBENE, ID_RE);
CREATE INDEX IX_ZAHLEING_ZUSTAND ON T_VB_ZAHLEING (ZUSTAND, ID_MANDANT);

-- The bookings of a payment in the order they are written.
CREATE TABLE T_VB_ZAHLEING_BU (
  ID_ZE      INTEGER NOT NULL,
  NR         INTEGER NOT NULL,
  KONTO      VARCHAR(20),
  TEXT       VARCHAR(200),
  STEUERCODE VARCHAR(10),
  BETRAG     NUMERIC(18,4),
  NETTO      CHAR(1) DEFAULT 'N',
  CONSTRAINT PK_ZAHLEING_BU PRIMARY KEY (ID_ZE, NR)
);
