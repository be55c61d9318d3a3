-- The field rules of the data windows and the report catalogue; their rows come with the windows
-- and reports that use them.

CREATE TABLE FormFieldsDisabled (
    ID INTEGER NOT NULL PRIMARY KEY,
    FormName TEXT NOT NULL,
    FieldName TEXT NOT NULL,
    TabNumber SMALLINT NOT NULL DEFAULT 0,
    DisableOn SMALLINT NOT NULL DEFAULT 0,
    FieldSize SMALLINT,
    FieldSequence SMALLINT NOT NULL DEFAULT 0,
    Description TEXT,
    HelpContextID SMALLINT,
    ToolTipText TEXT
);

CREATE TABLE Reports (
    ReportNumber SMALLINT NOT NULL,
    ReportName TEXT,
    ReportForm TEXT NOT NULL,
    IsActive BIT NOT NULL DEFAULT 0,
    DateRange SMALLINT NOT NULL DEFAULT 0,
    UseStartDate BIT NOT NULL DEFAULT 0,
    UseEndDate BIT NOT NULL DEFAULT 0,
    -- One report is offered by several windows.
    PRIMARY KEY (ReportForm, ReportNumber)
);
