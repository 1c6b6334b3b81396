-- Boards and office staff of the federation and the clubs.

-- The federation's board: one row per post. The person may be taken from a member
-- (ID_MG) or typed in. VPOS: 1 first chair, 2 second chair, 3 treasurer, 4 other.
-- R_INFO: the board line of the invoice footer when it differs from the member data.
CREATE TABLE T_VB_VORSTAND (
  ID_VB     INTEGER DEFAULT 1 NOT NULL,
  ID_MG     INTEGER,
  NAME      VARCHAR(60),
  VORNAME   VARCHAR(60),
  STRASSE   VARCHAR(60),
  PLZ       VARCHAR(10),
  ORT       VARCHAR(60),
  TEL       VARCHAR(30),
  MOBIL     VARCHAR(30),
  EMAIL     VARCHAR(100),
  FUNKTION  VARCHAR(40),
  VPOS      CHAR(1),
  ZB        CHAR(1) DEFAULT 'N',
  VON       DATE,
  BIS       DATE,
  AKTIV     CHAR(1) DEFAULT 'J',
  R_INFO    VARCHAR(200),
  BEM       BLOB SUB_TYPE TEXT
);

CREATE INDEX IX_VB_VORSTAND ON T_VB_VORSTAND (ID_VB, AKTIV);

-- The federation's office staff; FUNKTION is free text here.
CREATE TABLE T_VB_GSTELLE (
  ID_VB     INTEGER DEFAULT 1 NOT NULL,
  ID_MG     INTEGER,
  NAME      VARCHAR(60),
  VORNAME   VARCHAR(60),
  STRASSE   VARCHAR(60),
  PLZ       VARCHAR(10),
  ORT       VARCHAR(60),
  TEL       VARCHAR(30),
  MOBIL     VARCHAR(30),
  EMAIL     VARCHAR(100),
  FUNKTION  VARCHAR(60),
  VON       DATE,
  BIS       DATE,
  AKTIV     CHAR(1) DEFAULT 'J',
  BEM       BLOB SUB_TYPE TEXT
);

CREATE INDEX IX_VB_GSTELLE ON T_VB_GSTELLE (ID_VB, AKTIV);

-- A club's board: one row per post, held by a member of the club. VPOS: '1' first chair,
-- '2' second chair, '3' treasurer, blank other; each of 1 to 3 has at most one active
-- holder per club (kept by the board dialog). The same person may hold a function once per
-- start date.
CREATE TABLE T_VE_VORSTAND (
  ID_VE     INTEGER NOT NULL,
  ID_MG     INTEGER NOT NULL,
  FUNKTION  VARCHAR(40) NOT NULL,
  VPOS      CHAR(1),
  ZB        CHAR(1) DEFAULT 'N',
  VON       DATE,
  BIS       DATE,
  AKTIV     CHAR(1) DEFAULT 'J',
  R_INFO    VARCHAR(200),
  BEM       BLOB SUB_TYPE TEXT,
  CONSTRAINT UQ_VE_VORSTAND UNIQUE (ID_VE, ID_MG, FUNKTION, VON)
);

CREATE INDEX IX_VE_VORSTAND_MG ON T_VE_VORSTAND (ID_MG);
