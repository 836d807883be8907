-- Column settings of the caller's folders, his own and his group's.
-- @resultset
-- @column folder_code int not null
-- @column parm_code int not null
-- @column colWidth int
-- @column specialSign int
-- @column colWrder int
-- @column titleText nvarchar(255)
-- @column displayFormat nvarchar(60)
-- @column titleAlign nchar(1)
-- @column dataAlign nchar(1)
-- @column titleOrientation nchar(1)
select c.folder_code, c.parm_code, c.colWidth, c.specialSign, c.colWrder, c.titleText, c.displayFormat,
       c.titleAlign, c.dataAlign, c.titleOrientation
from qvFolderColumns c
join qvFolders f on f.folder_id = c.folder_code
join qvUsers u on u.uid = f.uid or u.gid = f.gid
where u.srvName = suser_sname()
order by c.folder_code, c.colWrder;
