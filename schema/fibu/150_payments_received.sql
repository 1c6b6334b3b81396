-- The payments received from the main database that are booked here, by their key. The
-- primary key lets a payment be booked once only, whichever seat repeats it.
CREATE TABLE T_ZE_GEBUCHT (
  ZE_UID   VARCHAR(38) NOT NULL PRIMARY KEY,
  BELEG    VARCHAR(20),
  DATUM    DATE,
  GEBUCHT  TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
