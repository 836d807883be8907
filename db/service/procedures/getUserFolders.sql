-- The caller's folder tree: the folders defined for him and those defined for
-- his group, parents before children.
-- @resultset
-- @column folder_id int identity
-- @column folder_pid int
-- @column entity_code int
-- @column img_code int
-- @column specialSign int
-- @column folderQuery ntext
-- @column folderFilter ntext
-- @column folderGrouppFilter ntext
-- @column folderUserFilter ntext
-- @column folderText nvarchar(255)
-- @column folderTitle nvarchar(255)
-- @column folderDescr nvarchar(255)
select f.folder_id, f.folder_pid, f.entity_code, f.img_code, f.specialSign, f.folderQuery, f.folderFilter,
       f.folderGrouppFilter, f.folderUserFilter, f.folderText, f.folderTitle, f.folderDescr
from qvFolders f
join qvUsers u on u.uid = f.uid or u.gid = f.gid
where u.srvName = suser_sname()
order by f.folder_id;
