-- The report catalogue: the reports the main window and the contact editor offer. The address and
-- phone lists take no dates; the Christmas list takes its year from the end of the year it is for.
INSERT INTO Reports (ReportForm, ReportNumber, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES ('MainMenu', 0, 'Address List', -1, 0, 0, 0);
INSERT INTO Reports (ReportForm, ReportNumber, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES ('MainMenu', 1, 'Phone List', -1, 0, 0, 0);
INSERT INTO Reports (ReportForm, ReportNumber, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES ('MainMenu', 2, 'Christmas List', -1, 30, 0, -1);
INSERT INTO Reports (ReportForm, ReportNumber, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES ('frmPersonal', 0, 'Address List', -1, 0, 0, 0);
INSERT INTO Reports (ReportForm, ReportNumber, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES ('frmPersonal', 1, 'Phone List', -1, 0, 0, 0);
INSERT INTO Reports (ReportForm, ReportNumber, ReportName, IsActive, DateRange, UseStartDate, UseEndDate)
VALUES ('frmPersonal', 2, 'Christmas List', -1, 30, 0, -1);
