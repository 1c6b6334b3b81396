-- Payments received on invoices. Completed by the payments window.

CREATE SEQUENCE G_ID_ZAHLEING;

CREATE TABLE T_VB_ZAHLEING (
  ID_ZE      INTEGER NOT NULL PRIMARY KEY,
  ID_RE      INTEGER,
  DATUM      DATE,
  BETRAG     NUMERIC(18,4)
);
