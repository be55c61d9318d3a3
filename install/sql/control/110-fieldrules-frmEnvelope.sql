-- Field rules of the envelope size editor frmEnvelope. The name is typed only for a new envelope
-- (a stored envelope keeps its name); the size and the eight positions open in modify and add mode
-- and are required there. The check box for the automatic layout is the user's switch in every
-- mode and is never stored: its row only keeps its tab stop (class 32), on every tab so that no
-- display clears it.

INSERT INTO FormFieldsDisabled (ID, FormName, FieldName, TabNumber, DisableOn, FieldSize, FieldSequence, Description, HelpContextID, ToolTipText) VALUES
 (2000, 'frmEnvelope', '<form>', 0, 0, NULL, 0, NULL, 1300, NULL),
 (2001, 'frmEnvelope', 'txtNewEnvelopeName', 0, 2, 50, 1, 'Envelope Name', 1301, 'The name of the envelope size'),
 (2002, 'frmEnvelope', 'txtEnvHgt', 0, 0, 10, 2, 'Envelope Height', 1302, 'Height in inches, 3.5 to 8.5'),
 (2003, 'frmEnvelope', 'txtEnvWid', 0, 0, 10, 3, 'Envelope Width', 1302, 'Width in inches, 5.5 to 11'),
 (2004, 'frmEnvelope', 'txtColRet', 0, 0, 10, 4, 'Return Address Column', 1303, 'Return address column in 1/10 inches'),
 (2005, 'frmEnvelope', 'txtRowRet', 0, 0, 10, 5, 'Return Address Line', 1303, 'Return address line in 1/10 inches'),
 (2006, 'frmEnvelope', 'txtColAdd', 0, 0, 10, 6, 'TO Address Column', 1304, 'To address column in 1/10 inches'),
 (2007, 'frmEnvelope', 'txtRowAdd', 0, 0, 10, 7, 'TO Address Line', 1304, 'To address line in 1/10 inches'),
 (2008, 'frmEnvelope', 'txtColBar', 0, 0, 10, 8, 'Bar Code Column', 1305, 'Bar code column in 1/10 inches; 0 for none'),
 (2009, 'frmEnvelope', 'txtRowBar', 0, 0, 10, 9, 'Bar Code Line', 1305, 'Bar code line in 1/10 inches; 0 for none'),
 (2010, 'frmEnvelope', 'txtColFIM', 0, 0, 10, 10, 'FIM Code Column', 1306, 'FIM column in 1/10 inches; 0 for none'),
 (2011, 'frmEnvelope', 'txtRowFIM', 0, 0, 10, 11, 'FIM Code Line', 1306, 'FIM line in 1/10 inches; 0 for none'),
 (2012, 'frmEnvelope', 'chkAutoCalc', -1, 32, NULL, 12, NULL, NULL, NULL);
