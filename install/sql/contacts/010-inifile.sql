-- The contacts database RolvekDB.mdb: the row that names the program and the database's version.
-- @PROGRAM@ and @VERSION@ are replaced by the program's name and version when the database is made.

CREATE TABLE INIFile (
    ProgramName TEXT,
    Version TEXT,
    UpdateAppDir TEXT,
    FYStartMonth SMALLINT
);

INSERT INTO INIFile (ProgramName, Version, UpdateAppDir, FYStartMonth)
VALUES ('@PROGRAM@', '@VERSION@', '', 1);
