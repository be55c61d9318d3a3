-- The addressing window's tables: the stored return addresses, the special envelope messages and the
-- single row of preferences (added by the first "Save Preferences").

CREATE TABLE ReturnAddresses (
    ID INTEGER PRIMARY KEY,
    Description TEXT NOT NULL,
    Line1 TEXT,
    Line2 TEXT,
    Line3 TEXT,
    Line4 TEXT
);
CREATE UNIQUE INDEX ReturnAddressesDescription ON ReturnAddresses (Description);

CREATE TABLE Messages (
    MsgID INTEGER PRIMARY KEY,
    Message TEXT NOT NULL
);

INSERT INTO Messages (Message) VALUES ('FIRST CLASS MAIL');
INSERT INTO Messages (Message) VALUES ('PERSONAL AND CONFIDENTIAL');
INSERT INTO Messages (Message) VALUES ('PLEASE FORWARD');
INSERT INTO Messages (Message) VALUES ('PHOTOS - DO NOT BEND');
INSERT INTO Messages (Message) VALUES ('RETURN SERVICE REQUESTED');

CREATE TABLE Preferences (
    ID INTEGER PRIMARY KEY,
    RAddrName TEXT,
    EnvelopeName TEXT,
    Label_Name TEXT,
    RAddrFontName TEXT,
    RAddrFontSize REAL,
    RAddrFontBold SMALLINT,
    RAddrFontItalic SMALLINT,
    AddrFontName TEXT,
    AddrFontSize REAL,
    AddrFontBold SMALLINT,
    AddrFontItalic SMALLINT
);
