-- Work hours of members. POS numbers a member's entries of one date from 1, drawn when the
-- entry is first written. RENR holds the invoice number (or the mark "Umbuchung") once the
-- hours were charged; empty before.

CREATE TABLE T_MITGL_ARBL (
  ID_MG     INTEGER NOT NULL,
  DATUM     DATE NOT NULL,
  POS       INTEGER DEFAULT 1 NOT NULL,
  STUNDEN   NUMERIC(18,4),
  BEMERKUNG VARCHAR(200),
  RENR      VARCHAR(30),
  CONSTRAINT PK_MITGL_ARBL PRIMARY KEY (ID_MG, DATUM, POS)
);
