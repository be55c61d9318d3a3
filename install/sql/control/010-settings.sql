-- The control database rolvek.CFG: the settings record in its named layout, and the data providers.
-- @VERSION@ is replaced by the program's version when the database is made.

CREATE TABLE INIFile (
    Version TEXT,
    ProviderIndex SMALLINT,
    dbConnect TEXT,
    Opt0 BIT NOT NULL DEFAULT 0,
    Opt1 BIT NOT NULL DEFAULT 0,
    Opt2 BIT NOT NULL DEFAULT 0,
    Opt3 BIT NOT NULL DEFAULT 0,
    Website TEXT,
    WebName TEXT,
    TechSupportEmail TEXT,
    MDACVersion TEXT,
    Interval SMALLINT NOT NULL DEFAULT 0,
    LastDate DATETIME,
    IsServerProduct BIT NOT NULL DEFAULT 0,
    UOpt0 BIT NOT NULL DEFAULT 0,
    UOpt1 BIT NOT NULL DEFAULT 0,
    UOpt2 BIT NOT NULL DEFAULT 0,
    UOpt3 BIT NOT NULL DEFAULT 0,
    UField0 TEXT,
    UField1 TEXT,
    UField2 TEXT,
    UField3 TEXT,
    WebSite2 TEXT,
    WebName2 TEXT
);

-- No stored connection: the first start takes the default contacts database beside the program.
-- PDF and text output on, automatic update checks off until the user turns them on, every 7 days.
INSERT INTO INIFile (Version, ProviderIndex, dbConnect, Opt0, Opt1, Opt2, Opt3,
                     Website, WebName, TechSupportEmail, MDACVersion, Interval, LastDate, IsServerProduct,
                     UOpt0, UOpt1, UOpt2, UOpt3, UField0, UField1, UField2, UField3, WebSite2, WebName2)
VALUES ('@VERSION@', 0, '', 0, -1, -1, 0,
        'http://www.rolvek.example', 'Rolvek Software', 'support@rolvek.example', '', 7, NULL, 0,
        -1, 0, 0, 0, '', '', '', '', '', '');

CREATE TABLE DataProviders (
    ID INTEGER NOT NULL PRIMARY KEY,
    ProviderName TEXT,
    Description TEXT,
    IsSupported BIT NOT NULL DEFAULT 0
);

-- Provider 5 names the ODBC driver the installation registers: MariaDB's, under a name with "MySQL" in it.
INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported)
VALUES (1, 'Microsoft.Jet.OLEDB.3.51', 'Access 97 database file (not supported)', 0);
INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported)
VALUES (2, 'Microsoft.Jet.OLEDB.4.0', 'Local database file', -1);
INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported)
VALUES (3, 'SQL Server', 'Microsoft SQL Server', -1);
INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported)
VALUES (4, 'MSDAORA.1', 'Oracle database server (not supported)', 0);
INSERT INTO DataProviders (ID, ProviderName, Description, IsSupported)
VALUES (5, 'MySQL ODBC Driver', 'MySQL or MariaDB database server', -1);
