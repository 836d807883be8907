-- The folder tree behind one key, with each folder's entity. A user's key
-- (no @isGroup, or 0): the folders that user sees in the host, those defined
-- for him and those defined for his group. A group's key (@isGroup = 1): the
-- folders defined for that group. User and group keys both count from 1, so the
-- caller says which it means. groupp_code and user_code tell whose each folder
-- is. Administrators only.
-- @param @ugid int
-- @param @isGroup int
-- @resultset
-- @column folder_id int identity
-- @column folder_pid int
-- @column entity_code int
-- @column ec_code int
-- @column ecName nvarchar(255)
-- @column ecDescr nvarchar(255)
-- @column defaultFilter int
-- @column owner nvarchar(128)
-- @column entType nvarchar(4)
-- @column entName nvarchar(255)
-- @column entTitle nvarchar(255)
-- @column entDescr nvarchar(255)
-- @column entDLL nvarchar(255)
-- @column entGUID nvarchar(38)
-- @column img_code int
-- @column folderQuery ntext
-- @column folderFilter nvarchar(255)
-- @column folderText nvarchar(255)
-- @column folderTitle nvarchar(255)
-- @column folderDescr nvarchar(255)
-- @column folderOrder smallint
-- @column specialSign int
-- @column groupp_code int
-- @column groupp_allow smallint
-- @column groupp_filter nvarchar(255)
-- @column user_code int
-- @column user_allow smallint
-- @column user_filter nvarchar(255)
select raiserror('Недостаточно прав: деревья папок пользователей видят только администраторы.', 229)
where not exists (
    select 1 from qvUsers u join qvAdminGroups a on a.gid = u.gid where u.srvName = suser_sname());
select f.folder_id, f.folder_pid, f.entity_code, c.ec_id as ec_code, e.ecName, c.ecDescr, e.defaultFilter, e.owner,
       e.entType, e.entName, e.entTitle, e.entDescr, e.entDLL, e.entGUID, f.img_code, f.folderQuery,
       f.folderFilter, f.folderText, f.folderTitle, f.folderDescr, f.folder_id as folderOrder, f.specialSign,
       f.gid as groupp_code, 1 as groupp_allow, f.folderGrouppFilter as groupp_filter,
       f.uid as user_code, 1 as user_allow, f.folderUserFilter as user_filter
from qvFolders f
left join qvEntities e on e.entity_id = f.entity_code
left join qvEntityCatalogs c on c.ecName = e.ecName
where (ifnull(@isGroup, 0) = 0
       and (f.uid = @ugid or f.gid = (select gid from qvUsers where uid = @ugid)))
   or (@isGroup = 1 and f.gid = @ugid)
order by f.folder_id;
